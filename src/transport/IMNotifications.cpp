#include "transport/IMNotifications.h"

IMNotifications& IMNotifications::instance() {
    static IMNotifications* center = new IMNotifications();  // lives for the process
    return *center;
}
