#include "platform/SecretServiceStore.h"

#include "platform/Clock.h"
#include "platform/LazyLibraries.h"
#include "platform/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

// glib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace platform {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema s = {"org.mubix.Password",
                                   SECRET_SCHEMA_NONE,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// libsecret is loaded with the first call into it: with GIO it needs it was a tenth of the start
// before main(), and only a desktop whose Secret Service runs is asked. GIO's and GObject's
// functions come with it and are found through it.
void* secretFunction(const char* name)
{
    static LazyLibraries& libsecret = *new LazyLibraries("libsecret", {"libsecret-1.so.0"});
    return libsecret.function(name);
}

#define MUBIX_SECRET(name) reinterpret_cast<decltype(&name)>(secretFunction(#name))

// How often a waiting call looks at the platform clock (and so how late after its time it ends).
constexpr guint kClockLookMs = 50;

// The attributes that name a password: its service and its account.
class Attributes {
public:
    Attributes(const QByteArray& service, const QByteArray& account)
        : m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char*>("service"), const_cast<char*>(service.constData()));
        g_hash_table_insert(m_table, const_cast<char*>("account"), const_cast<char*>(account.constData()));
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table() const { return m_table; }

private:
    GHashTable* m_table;
};

// The calls waiting for an answer, so that the application's end can cut them short.
struct Calls {
    std::mutex mutex;
    std::set<GCancellable*> underWay;
    bool closed = false;
};

Calls& calls()
{
    static auto* c = new Calls;
    return *c;
}

// What one call learnt. Shared with libsecret's callback: a call that gives up waiting leaves it
// to a callback that may still come.
struct Answer {
    const char* what = "";
    std::function<void(Answer&, GAsyncResult*, GError**)> finish;
    bool done = false;
    bool ok = false;
    QString text; // a lookup's secret; null when none
};

void answered(GObject*, GAsyncResult* result, gpointer data)
{
    auto* held = static_cast<std::shared_ptr<Answer>*>(data);
    Answer& answer = **held;
    GError* error = nullptr;
    answer.finish(answer, result, &error);
    if (error) {
        // Never the secret: only what the Secret Service said went wrong.
        qCWarning(lcPlatform) << "Secret Service" << answer.what << "failed:" << error->message;
        g_error_free(error);
        answer.ok = false;
    }
    answer.done = true;
    delete held;
}

using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

// Turns the call's own main context until the answer comes, the platform clock passes its time,
// or the application's end cancels it. A cancelled call normally answers at once (with an
// error); one whose cancel goes unheeded is left after as long again.
void waitForAnswer(const Answer& answer, GCancellable* cancellable, GMainContext* context, const char* what)
{
    const auto clock = Clock::shared();
    const qint64 deadline = clock->monotonicMs() + SecretServiceStore::kAnswerWaitMs;
    qint64 leaveAt = -1;
    GSource* look = g_timeout_source_new(kClockLookMs);
    g_source_set_callback(look, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(look, context);
    while (!answer.done) {
        g_main_context_iteration(context, TRUE);
        if (answer.done)
            break;
        const qint64 now = clock->monotonicMs();
        if (leaveAt < 0 && (now >= deadline || MUBIX_SECRET(g_cancellable_is_cancelled)(cancellable))) {
            if (now >= deadline)
                qCWarning(lcPlatform) << "Secret Service did not answer a" << what << "within"
                                      << SecretServiceStore::kAnswerWaitMs << "ms";
            MUBIX_SECRET(g_cancellable_cancel)(cancellable);
            leaveAt = now + SecretServiceStore::kAnswerWaitMs;
        } else if (leaveAt >= 0 && now >= leaveAt) {
            qCWarning(lcPlatform) << "Secret Service" << what << "left unanswered: it did not heed its cancel";
            break;
        }
    }
    g_source_destroy(look);
    g_source_unref(look);
}

// Runs one asynchronous libsecret call on a main context of the calling thread's own, waiting
// for it as waitForAnswer says. A failed or unanswered call answers with ok false.
std::shared_ptr<Answer> ask(const char* what, const Start& start,
                            std::function<void(Answer&, GAsyncResult*, GError**)> finish)
{
    auto answer = std::make_shared<Answer>();
    answer->what = what;
    answer->finish = std::move(finish);
    GCancellable* cancellable = MUBIX_SECRET(g_cancellable_new)();
    {
        std::lock_guard lock(calls().mutex);
        if (calls().closed) {
            qCWarning(lcPlatform) << "Secret Service" << what << "not asked: the application ends";
            MUBIX_SECRET(g_object_unref)(cancellable);
            return answer;
        }
        calls().underWay.insert(cancellable);
    }
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    start(cancellable, answered, new std::shared_ptr<Answer>(answer));
    waitForAnswer(*answer, cancellable, context, what);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    {
        std::lock_guard lock(calls().mutex);
        calls().underWay.erase(cancellable);
    }
    MUBIX_SECRET(g_object_unref)(cancellable);
    return answer;
}

} // namespace

bool SecretServiceStore::isRunning()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

bool SecretServiceStore::store(const QString& service, const QString& account, const QString& secret)
{
    const QByteArray s = service.toUtf8(), a = account.toUtf8(), value = secret.toUtf8();
    const QByteArray label = "mubixHD password for " + a;
    const Attributes attributes(s, a);
    return ask(
               "store",
               [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                   MUBIX_SECRET(secret_password_storev)(schema(), attributes.table(), SECRET_COLLECTION_DEFAULT,
                                                        label.constData(), value.constData(), cancellable, done, data);
               },
               [](Answer& answer, GAsyncResult* result, GError** error) {
                   answer.ok = MUBIX_SECRET(secret_password_store_finish)(result, error);
               })
        ->ok;
}

QString SecretServiceStore::lookup(const QString& service, const QString& account)
{
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    const Attributes attributes(s, a);
    return ask(
               "lookup",
               [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                   MUBIX_SECRET(secret_password_lookupv)(schema(), attributes.table(), cancellable, done, data);
               },
               [](Answer& answer, GAsyncResult* result, GError** error) {
                   gchar* found = MUBIX_SECRET(secret_password_lookup_finish)(result, error);
                   answer.ok = true;
                   if (found) {
                       answer.text = QString::fromUtf8(found);
                       MUBIX_SECRET(secret_password_free)(found);
                   }
               })
        ->text;
}

bool SecretServiceStore::remove(const QString& service, const QString& account)
{
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    const Attributes attributes(s, a);
    return ask(
               "removal",
               [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                   MUBIX_SECRET(secret_password_clearv)(schema(), attributes.table(), cancellable, done, data);
               },
               // False without an error only says that there was nothing to remove.
               [](Answer& answer, GAsyncResult* result, GError** error) {
                   MUBIX_SECRET(secret_password_clear_finish)(result, error);
                   answer.ok = true;
               })
        ->ok;
}

void SecretServiceStore::closeCalls()
{
    std::lock_guard lock(calls().mutex);
    calls().closed = true;
    for (GCancellable* cancellable : calls().underWay)
        MUBIX_SECRET(g_cancellable_cancel)(cancellable);
}

void SecretServiceStore::openCalls()
{
    std::lock_guard lock(calls().mutex);
    calls().closed = false;
}

} // namespace platform
