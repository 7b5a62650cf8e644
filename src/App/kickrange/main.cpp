#include "Platform/Engine.h"
int main() { Engine e; e.RunFrames(10); return 0; }
