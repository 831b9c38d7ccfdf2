#include "platform/SecretServiceStore.h"

#include "platform/LazyLibraries.h"
#include "platform/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

// glib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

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
// before main(), and only a desktop whose Secret Service runs is asked.
void* secretFunction(const char* name)
{
    static LazyLibraries& libsecret = *new LazyLibraries("libsecret", {"libsecret-1.so.0"});
    return libsecret.function(name);
}

#define MUBIX_SECRET(name) reinterpret_cast<decltype(&name)>(secretFunction(#name))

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

// Logs the failure (never the secret) and frees it; true when there was none.
bool succeeded(GError* error, const char* what)
{
    if (!error)
        return true;
    qCWarning(lcPlatform) << "Secret Service" << what << "failed:" << error->message;
    g_error_free(error);
    return false;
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
    GError* error = nullptr;
    const QByteArray s = service.toUtf8(), a = account.toUtf8(), value = secret.toUtf8();
    const QByteArray label = "mubixHD password for " + a;
    MUBIX_SECRET(secret_password_storev_sync)
    (schema(), Attributes(s, a).table(), SECRET_COLLECTION_DEFAULT, label.constData(), value.constData(), nullptr,
     &error);
    return succeeded(error, "store");
}

QString SecretServiceStore::lookup(const QString& service, const QString& account)
{
    GError* error = nullptr;
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    gchar* found = MUBIX_SECRET(secret_password_lookupv_sync)(schema(), Attributes(s, a).table(), nullptr, &error);
    if (!succeeded(error, "lookup") || !found)
        return {};
    const QString text = QString::fromUtf8(found);
    MUBIX_SECRET(secret_password_free)(found);
    return text;
}

bool SecretServiceStore::remove(const QString& service, const QString& account)
{
    GError* error = nullptr;
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    MUBIX_SECRET(secret_password_clearv_sync)(schema(), Attributes(s, a).table(), nullptr, &error);
    return succeeded(error, "remove");
}

} // namespace platform
