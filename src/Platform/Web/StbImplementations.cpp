// The image reader and writer the renderer and screenshots use. On the desktop they come compiled in
// Debian's libstb; the web build compiles them here.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
