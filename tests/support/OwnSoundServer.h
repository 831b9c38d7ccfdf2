#pragma once

// A PulseAudio server of a test's own, as scripts/sound-server.sh starts one: one null sink
// ("null"), its socket in a temporary folder, and as its default input a source ("recorded")
// that takes what the sink plays from the sink's monitor (Qt lists no monitor as an input).
// A test hands its environment() to a child process, so that the child's sound client (which
// a process connects once) meets this server alone; stop() and resume() hold and free the server
// as SIGSTOP and SIGCONT do.

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

class OwnSoundServer {
public:
    OwnSoundServer()
    {
        const QString dir = m_dir.filePath(QStringLiteral("pulse"));
        QDir().mkpath(dir + QStringLiteral("/state"));
        QFile config(dir + QStringLiteral("/client.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(
            QStringLiteral("autospawn = no\nenable-shm = no\ncookie-file = %1/state/cookie\n").arg(dir).toUtf8());
        config.close();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir + QStringLiteral("/native"));
        m_env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), config.fileName());
        QProcessEnvironment server = m_env;
        server.insert(QStringLiteral("HOME"), dir + QStringLiteral("/state"));
        server.insert(QStringLiteral("PULSE_STATE_PATH"), dir + QStringLiteral("/state"));
        server.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir);
        server.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        m_server.setProcessEnvironment(server);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(dir + QStringLiteral("/server.log"));
        // Ends with the test's process, however that ends.
        m_server.start(QStringLiteral("setpriv"),
                       {"--pdeathsig", "TERM", "--", "pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no",
                        "--system=no", "--exit-idle-time=-1", "--disable-shm=yes", "--realtime=no",
                        "--high-priority=no", "--log-target=stderr", "-L",
                        "module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1", "-L",
                        "module-null-sink sink_name=null rate=48000", "-L",
                        "module-remap-source master=null.monitor source_name=recorded"});
        if (!m_server.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_server.state() == QProcess::Running && !answers())
            QThread::msleep(100);
        m_up = m_server.state() == QProcess::Running && answers();
    }
    ~OwnSoundServer()
    {
        resume();
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    OwnSoundServer(const OwnSoundServer&) = delete;
    OwnSoundServer& operator=(const OwnSoundServer&) = delete;

    // Whether pulseaudio and pactl are installed (scripts/setup.sh installs them).
    static bool installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
    }
    // Whether the server answered its client once started.
    bool up() const { return m_up; }
    qint64 pid() const { return m_server.processId(); }
    QProcessEnvironment environment() const { return m_env; }
    void stop() const { ::kill(pid_t(pid()), SIGSTOP); }
    void resume() const
    {
        if (pid() > 0)
            ::kill(pid_t(pid()), SIGCONT);
    }

private:
    bool answers() const
    {
        QProcess info;
        info.setProcessEnvironment(m_env);
        info.start(QStringLiteral("timeout"), {"2", "pactl", "info"});
        return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_server;
    bool m_up = false;
};
