// --delete: what of a mirror folder no image of its source folder makes.
#ifndef WEBPMIRROR_STRAYS_H_
#define WEBPMIRROR_STRAYS_H_

#include <string>
#include <vector>

#include "entries.h"

// Deletes from mirror, the mirror folder of a source folder listed whole as
// names, the copies that none of its images makes (made, their copies'
// keys), and the mirror folders of the entries gone from it: their copies
// and the part files of ended runs, then the folders in them that hold
// only copies, and then themselves when nothing else is left in them;
// nothing in a system folder (IsSystemFolder), and no folder that holds
// a hidden entry. In a dry run says on
// standard output what it would delete. Notices each deletion, reports
// each failure; stops at an interrupt. How many it deleted (would delete).
int DeleteStrays(const std::string& mirror, const std::vector<std::string>& names,
                 const NameKeys& made, bool dry_run);

#endif  // WEBPMIRROR_STRAYS_H_
