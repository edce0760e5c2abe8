// FLAME: the flame field, a rectangle of heat values (one byte a cell, row
// after row) that burns upward. Each makeFlame moves the heat one row up,
// averaged with its neighbours and cooled, and puts fresh random heat from
// pc::rand into the two bottom rows. The generator draws nothing: a program
// shows the field's bytes as palette indices through a fire palette.
//
//   openFlame(174 * 88);                     // a cold field
//   for (int f = 0; f < 700 && !pc::kbhit(); ++f) {
//     makeFlame(174, 88);                     // one step
//     _WaitVert(); _dPutImage(73, 60, 174, 80, _FlameBuff);  // rows 0..79
//   } closeFlame();
#pragma once
#include <vgademo/types.h>

// The field, null until the first openFlame; after closeFlame it keeps its
// old value and must not be read.
extern UC* _FlameBuff;

// Obtains size bytes for the field, all 0 (cold), in _FlameBuff; a field
// still held is released first. Touches no screen.
void openFlame(UI size);
// Releases the field.
void closeFlame();
// Advances a field of xs columns and ys rows by one step; opens a field of
// 64000 bytes first when _FlameBuff is null. A field narrower than 5
// columns, lower than 2 rows or larger than the block held is left alone.
void makeFlame(SI xs, SI ys);
