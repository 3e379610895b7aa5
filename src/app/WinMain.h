#pragma once
// The program's entry point: start-up (working directory, settings, image base name), then
// the application object and its message loop. Returns the exit code.
int WinMain(int argc, char** argv);
