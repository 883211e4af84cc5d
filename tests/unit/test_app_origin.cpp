// The unit tests run against one fixed hosted origin, whatever origin the build around them
// was configured with (the benchmark and demo builds compile in a loopback one).
#include "app/compiled_origin.h"

namespace zelvar::app {

const char* compiled_app_origin() { return ZELVAR_APP_ORIGIN; }

}  // namespace zelvar::app
