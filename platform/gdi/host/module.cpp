#include "platform/gdi/host/drawing.h"

// The module's one entry point, looked up by the platform when it loads the module.
extern "C" kx::HostDrawing* kxCreateHostDrawing() { return new kx::ModuleDrawing(); }
