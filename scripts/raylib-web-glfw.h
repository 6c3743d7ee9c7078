// krin: GLFW 3.3 stand-ins for emscripten's GLFW 3.2 (inserted by scripts/build-raylib.sh
// --web). A web canvas is neither resized by the user nor scaled here, so they do nothing.
#ifndef GLFW_SCALE_TO_MONITOR
#define glfwSetWindowAttrib(window, attrib, value) ((void)0)
#define glfwSetWindowContentScaleCallback(window, callback) ((void)0)
#endif
