// The one place the OpenGL ES 3.0 headers come in, so every render source sees the same
// declarations on desktop (Mesa's GLES) and in the browser (WebGL2 through the same API).
#pragma once

#include <GLES3/gl3.h>
