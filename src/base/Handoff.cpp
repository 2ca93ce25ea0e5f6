#include "base/Handoff.h"

#include "base/ThreadSanitizer.h"

#ifdef VANTOREL_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {
QEvent::Type handoffType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
} // namespace

Handoff::Handoff() : QEvent(handoffType()) {}

Handoff::~Handoff() = default;

bool Handoff::run(QEvent* event)
{
    // Taken over before the event's type is read: the type, too, was written before the post.
    takeOver(event);
    if (event->type() != handoffType())
        return false;
    static_cast<Handoff*>(event)->invoke();
    return true;
}

// Everything written before the post is seen by the thread that runs or frees the call.
void Handoff::handOver(QEvent* event)
{
#ifdef VANTOREL_THREAD_SANITIZER
    __tsan_release(event);
#else
    Q_UNUSED(event);
#endif
}

void Handoff::takeOver(QEvent* event)
{
#ifdef VANTOREL_THREAD_SANITIZER
    __tsan_acquire(event);
#else
    Q_UNUSED(event);
#endif
}
