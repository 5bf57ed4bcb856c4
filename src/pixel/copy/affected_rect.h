// The affected rectangle of a plain software blit: the destination rectangle
// that a blit (copy, alpha blend, dissolve fade, run pixelation) with this
// record is reported to change.
//
// It is the source rectangle's size placed at the destination point and cut
// by ClipBlt exactly as the drawing workers cut it: the clip rectangle, the
// source image, then the destination image. It depends on nothing else: not
// on pixels, bits pointers, planes, pitches, key, opacity or level, and on
// the formats only in that a code outside the ten gives the empty result. A
// blit that draws nothing (a dissolve at level 0) still reports its clipped
// rectangle; a run pixelation, whose runs may reach past the clipped area
// inside the destination and the clip rectangle, reports the clipped
// rectangle all the same.
//
// The empty result is (0, 0, 0, 0); any other result has 0 <= left < right
// and 0 <= top < bottom. Pure functions: any thread, no state, no log.
//
// The image-level queries that fill a record from two images and return this
// rectangle are CBlitImage::GetBltAffectedRect (copy, alpha blend),
// GetFadeBltAffectedRect (dissolve fades) and GetPixelateBltAffectedRect (run
// pixelations), one behaviour under three names (blit_image.h).
#pragma once

#include "pixel/core/blit_params.h"

// The clipped destination rectangle of the record, or (0, 0, 0, 0) when
// ClipBlt leaves nothing. Reads only the four sizes, the destination point
// and the two rectangles; the formats are not looked at.
RECT CalcAffectedRect(const BlitParams& p);

// CalcAffectedRect through the 10 x 10 format dispatch: (0, 0, 0, 0) for a
// destination or source format code outside the ten.
RECT BltAffectedRect(BlitParams params);
