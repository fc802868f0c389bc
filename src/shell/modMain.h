#pragma once

// The program's entry point: configuration, department, components, then the main window.
// The program folder is Session::appPath(). With runEventLoop false (tests) it returns as
// soon as the main window is shown, leaving it open in session().mainForm. Returns the
// process exit code.
int Main(bool runEventLoop = true);

// Fills gDeptCode and gDeptDesc. When either is empty, asks for the department in the
// setup window and returns false: the program then ends.
bool LoadDepartmentSetting();

// Creates the sibling components in their order; false after a reported failure.
bool InitComponents();
