// CBlitImage: the front ends of the three dissolve fades.
#include "pixel/copy/blit_image_internal_forms.h"
#include "pixel/fade/dither_fade.h"
#include "pixel/fade/random_block_fade.h"

CBLIT_IMAGE_FOUR_FORMS(DitherFadeBltA, BltDitherFadeA)
CBLIT_IMAGE_FOUR_FORMS(DitherFadeBltB, BltDitherFadeB)
CBLIT_IMAGE_FOUR_FORMS(RandomBlockFadeBlt, BltRandomBlockFade)
