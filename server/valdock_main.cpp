// The data-sharing server program. Started by the first client that creates
// one of its objects (or by hand), it serves until 5 s after its last object
// was released. "-RegServer" / "-UnregServer" register or unregister it.
#include "server/server_process.h"

int main(int argc, char** argv) { return mv::RunValdock(argc, argv, mv::ValdockOptions{}); }
