// The "new build" of the updater tests: prints each argument it was started with.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    std::printf("relaunched: %d arguments\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::printf("arg[%d]=<%s>\n", i, argv[i]);
    return 0;
}
