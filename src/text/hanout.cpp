// STUB: replaced by the text module.
#include "text/hanout.h"
const unsigned char english[128][9] = {};
const unsigned char first[8][20][10] = {};
const unsigned char middle[4][22][10] = {};
const unsigned char end[4][28][10] = {};
const SC hantable[3][32] = {};
const SC cho_tb_yes[22] = {};
const SC cho_tb_no[22] = {};
const SC jong_tb[22] = {};
char han_mem[10];
char eng_mem[9];
SI _x = 0;
SI _y = 0;
SC _BkColor = 8;
SC _MCFlag = 0;
void or_image(char*, char*, SI) {}
void htextxy(SC, SC, SC, SC) {}
void put_8x10(SI, SI, char*, SI) {}
void put_8x10_mc(SI, SI, char*, SI) {}
void put_5x9(SI, SI, char*, SI) {}
void put_5x9_mc(SI, SI, char*, SI) {}
void textxy(SC, SC) {}
void gputs(SI, SI, SC, char*) {}
void gprintf(SI, SI, SC, const char*, ...) {}
