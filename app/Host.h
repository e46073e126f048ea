// The SDL2 host: a real window, the 60 ms timer and the keyboard, driving MainForm.
#pragma once

// Runs the game until the program ends; returns the process exit status.
int RunGame();
