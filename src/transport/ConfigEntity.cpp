/*
 * Turns a sense mode into two keep-alive settings: mode 1 sends every 10000 ms and allows 21000 ms
 * of silence.
 */
#include "transport/ConfigEntity.h"

#include "transport/KeepAliveDaemon.h"

void ConfigEntity::setSenseMode(int mode) {
    static const int table[][2] = {{3000, 10000}, {10000, 21000}, {30000, 61000}, {60000, 121000}, {120000, 241000}};
    if (mode < 0 || mode > 4) return;
    KeepAliveDaemon::setKEEP_ALIVE_INTERVAL(table[mode][0]);
    KeepAliveDaemon::setNETWORK_CONNECTION_TIME_OUT(table[mode][1]);
}
