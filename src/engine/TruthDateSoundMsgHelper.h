#pragma once
// The real-time voice request as it is handed on; nothing reads or changes it yet.

#include <QVariant>

class TruthDateSoundMsgHelper {
public:
    static QVariant pareseRealTimeVoiceRequest_Requestting_from_a(const QVariant& request) { return request; }
};
