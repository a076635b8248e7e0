// What a picture loses before the encoder scales it down: detail finer than
// its copy can hold. The encoder's rescaler averages the pixels each of the
// copy's stands for, which lets stripes and grids through as broad bands
// (moiré); three taps first, [w, 64 - 2w, w] / 64 each way, take them out,
// five where the shrink asks for more than [1, 2, 1] / 4.
#ifndef WEBPMIRROR_LOW_PASS_H_
#define WEBPMIRROR_LOW_PASS_H_

#include <cstdint>

// The outer tap w, in 64ths, for a side of from samples scaled to to: none
// where it is not scaled down, growing with the shrink r, 16 (r - 1) to
// the nearest, to 16 ([1, 2, 1] / 4, which takes out the finest detail
// whole) at half the side, and on, 16 + 32 (r - 2), to 32 at two fifths
// and below. Past 16, [1, 2, 1] / 4 and then the three taps of w - 16:
// the detail just coarser than the finest, which a copy a third the size
// cannot hold either, goes through [1, 2, 1] / 4 in part.
int LowPassWeight(int from, int to);

// Smooths width x height samples, channels bytes to a pixel and each
// channel on its own, rows following one another, with the taps of the
// weights across and down; an edge sample stands in for its missing
// neighbours.
void LowPass(uint8_t* samples, int width, int height, int channels, int across, int down);

#endif  // WEBPMIRROR_LOW_PASS_H_
