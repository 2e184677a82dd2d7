#include "app/Application.h"

#include <cstdio>

namespace tolvex::app {
int Main(int, char**) {
    std::puts("Tolvex Racing");
    return 0;
}
} // namespace tolvex::app
