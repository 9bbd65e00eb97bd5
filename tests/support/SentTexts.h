#pragma once
// The texts the tests sent, for the scan of the whole test run's log (tests/support/log_scan.cpp):
// when IMCLIENT_LOG_SCAN_DIR is set, every local server's relayed chat texts, file names and
// media addresses are appended there when the server stops, one JSON string per line.

#include <QString>

namespace testsupport {

// Reads the chat packets kept in the local server's database and appends their texts.
void recordSentTexts(const QString& devserverDatabase);

}  // namespace testsupport
