#pragma once
// The hosted application origin this build was configured with (CMake ZELVAR_APP_ORIGIN).

namespace zelvar::app {

// Defined once per executable: the core carries the configured origin; a test executable may
// link its own definition to point the same core at a local test server.
const char* compiled_app_origin();

}  // namespace zelvar::app
