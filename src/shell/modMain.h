#pragma once

// The program's entry point: configuration, department, components, then the main window.
// Returns the process exit code once the program ends.
int Main();
