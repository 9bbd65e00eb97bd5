#pragma once
// The step machine of the pay-password screen, without the screen: the set flow (new PIN, then
// the same again) and the change flow (old, new, the new again), each step moving on with six
// digits or with "完成". The entries live only here, only while the screen is open; taken for the
// request, they are wiped.

#include <QString>

namespace wallet {

class PayPasswordSteps {
public:
    // What the screen does after an input.
    struct Effects {
        bool clearEntry = false;
        QString warning;     // a warning toast
        bool submit = false; // send takeOld()/takeNew() now
    };

    explicit PayPasswordSteps(bool hasPayPassword) : setFlow_(!hasPayPassword) { restart(); }
    ~PayPasswordSteps() { wipeAll(); }
    PayPasswordSteps(const PayPasswordSteps&) = delete;
    PayPasswordSteps& operator=(const PayPasswordSteps&) = delete;

    bool setFlow() const { return setFlow_; }
    int step() const { return step_; }
    QString instruction() const { return instruction_; }  // the lookup key of the instruction
    bool buttonOn() const { return buttonOn_; }
    bool submitting() const { return submitting_; }

    // The entry reports its text after every change.
    Effects entryChanged(const QString& text);
    // "完成"; nothing while a submission is in flight.
    Effects done();
    // The request's outcome: on failure every entry is dropped and the flow starts over.
    Effects finished(bool ok);

    // The texts of the request (the old one is empty in the set flow), wiped as they are taken.
    QString takeOld();
    QString takeNew();

private:
    void restart();
    void compare(Effects& e, int confirmationStep);
    void wipeAll();
    static void wipe(QString& text);

    bool setFlow_ = true;
    int step_ = 1;
    QString instruction_;
    bool buttonOn_ = false;
    bool isDone_ = false;
    bool submitting_ = false;
    QString old_, new_, confirm_;
};

}  // namespace wallet
