// TEMBRELDEMO: the picture scene.
#pragma once

void Tembrel();
