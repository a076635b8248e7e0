// The real cwebp and dwebp of this system's tests: Debian's, or those
// built for Windows beside the tests.
#ifndef WEBPMIRROR_TESTS_REAL_ENCODER_H_
#define WEBPMIRROR_TESTS_REAL_ENCODER_H_

#include <string>

std::string RealCwebp();
std::string RealDwebp();

#endif  // WEBPMIRROR_TESTS_REAL_ENCODER_H_
