// CBlitImage: the front ends of the two run pixelations.
#include "pixel/copy/blit_image_internal_forms.h"
#include "pixel/runs/run_pixelate.h"

CBLIT_IMAGE_FOUR_FORMS(RunPixelateRowsBlt, BltRunPixelateRows)
CBLIT_IMAGE_FOUR_FORMS(RunPixelateColumnsBlt, BltRunPixelateColumns)
