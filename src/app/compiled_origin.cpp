#include "app/compiled_origin.h"

#ifndef ZELVAR_APP_ORIGIN
#error "ZELVAR_APP_ORIGIN must name the hosted application origin at compile time"
#endif

namespace zelvar::app {

// Weak, and alone in its object file, so an executable that defines its own wins without a
// second copy of the core being built.
[[gnu::weak]] const char* compiled_app_origin() { return ZELVAR_APP_ORIGIN; }

}  // namespace zelvar::app
