/*
 * Builds the libFuzzer program that feeds each input to imFiling().
 */
#include "FuzzMain.h"

IMCLIENT_FUZZ_TARGET(imFiling)
