/*
 * Supplies the current transport environment's clock to the two-argument bounded(), which does the
 * limiting.
 */
#include "engine/MessageTime.h"

#include "transport/TransportEnvironment.h"

qint64 MessageTime::bounded(qint64 time) { return bounded(time, TransportEnvironment::current().nowMs()); }
