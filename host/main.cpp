#include "host/process_start.h"

// The start-up code's arguments are ignored: the command line is taken from the platform.
int main() {
    SaverProcessStart();
}
