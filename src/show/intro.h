// The intro's entry point: the whole program, from the VGA check to the farewell line.
// kaax runs it on the emulated PC; later a DOS start-up stub calls it on the real machine.
#pragma once

void IntroMain();
