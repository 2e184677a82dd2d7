// Writes numbered values to a profile as fast as it can and prints each index on its own line
// once the store has acknowledged it. The kill test stops it with SIGKILL at random moments and
// then expects every printed write in the file.
//   profile_writer <profile path> <round> <count>
#include <cstdio>
#include <string>

#include "../platform/prefs/ProfileWriterScheme.h"
#include "platform/prefs/PreferenceStore.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: profile_writer <profile path> <round> <count>\n");
        return 2;
    }
    const int round = std::stoi(argv[2]);
    const int count = std::stoi(argv[3]);
    auto store = engine::PreferenceStore::OpenFile(argv[1]);
    if (store->InMemory()) return 3;
    for (int i = 0; i < count; ++i) {
        if (!profile_writer::Write(*store, round, i)) return 4;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
