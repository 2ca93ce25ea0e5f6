#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <utility>

// A call run on another object's thread, queued behind that thread's other events, as
// QMetaObject::invokeMethod(…, Qt::QueuedConnection) runs one. It travels as an event whose
// hand-off is declared to ThreadSanitizer: Qt's event queue synchronises inside a library built
// without the tool, which would otherwise take everything a call carries for a data race. In any
// other build the declarations are nothing.
class Handoff : public QEvent
{
public:
    ~Handoff() override;

    // Queues call() for receiver's thread; it runs there unless receiver is gone by then. The
    // receiver's customEvent() passes the event to run().
    template <typename Call>
    static void post(QObject* receiver, Call call)
    {
        auto* event = new Carrier<Call>(std::move(call));
        handOver(event);
        QCoreApplication::postEvent(receiver, event);
    }

    // Runs `event` if it is a Handoff, on the receiver's thread; false for any other event.
    static bool run(QEvent* event);

private:
    template <typename Call>
    class Carrier;

    Handoff();
    static void handOver(QEvent* event);
    static void takeOver(QEvent* event);
    virtual void invoke() = 0;
};

template <typename Call>
class Handoff::Carrier final : public Handoff
{
public:
    explicit Carrier(Call call) : m_call(std::move(call)) {}
    // Taken over here too: a receiver destroyed with the call still queued frees what it carries.
    ~Carrier() override { takeOver(this); }

private:
    void invoke() override { m_call(); }
    Call m_call;
};
