// The single translation unit that holds the implementations of the header-only image writer
// and the tiny vector font, both from the system's stb package.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_easy_font.h>
