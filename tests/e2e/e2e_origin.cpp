// The origin of the end-to-end copy of the shell: the local test server.
#include "app/compiled_origin.h"

namespace zelvar::app {

const char* compiled_app_origin() { return ZELVAR_E2E_ORIGIN; }

}  // namespace zelvar::app
