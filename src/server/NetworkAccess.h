#pragma once
// The process's one HTTP client for downloads and uploads. Qt gives every network access manager
// its own worker thread, connection pool and cache, so one per request costs a thread each and
// shares no connection. Another thread than the application's gets one of its own.

class QNetworkAccessManager;

namespace NetworkAccess {

// Made on first use; it lives until the application object ends (replies still in flight then are
// ended with it).
QNetworkAccessManager& shared();

}  // namespace NetworkAccess
