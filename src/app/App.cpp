#include "app/App.h"

namespace app {
int Main(int, char**) { return 0; }
}
