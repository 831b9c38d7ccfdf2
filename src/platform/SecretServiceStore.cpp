#include "platform/SecretServiceStore.h"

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
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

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
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.constData(), nullptr,
                               &error, "service", s.constData(), "account", a.constData(), nullptr);
    return succeeded(error, "store");
}

QString SecretServiceStore::lookup(const QString& service, const QString& account)
{
    GError* error = nullptr;
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                               a.constData(), nullptr);
    if (!succeeded(error, "lookup") || !found)
        return {};
    const QString text = QString::fromUtf8(found);
    secret_password_free(found);
    return text;
}

bool SecretServiceStore::remove(const QString& service, const QString& account)
{
    GError* error = nullptr;
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(), "account", a.constData(),
                               nullptr);
    return succeeded(error, "remove");
}

} // namespace platform
