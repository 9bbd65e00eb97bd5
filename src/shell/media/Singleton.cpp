#include "shell/media/Singleton.h"

Singleton& Singleton::sharedSingleton() {
    static Singleton record;
    return record;
}
