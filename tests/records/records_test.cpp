#include "records/recorder.h"
#include "records/recordstore.h"
#include "recordsbackend.h"
#include "testfiles.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {
// Long enough for a loaded machine; a test never waits this long when the recorder works.
constexpr int kCeilingMs = 60000;

ServiceEvent event(const QString& serial, const QString& operation, int minute, const QString& message = {})
{
    ServiceEvent e = ServiceEvent::create(operation);
    e.time = QDateTime(QDate(2026, 3, 1), QTime(8, minute, 0, 123), Qt::UTC);
    e.station = QStringLiteral("Bench 2");
    e.user = QStringLiteral("jdoe");
    e.toolVersion = QStringLiteral("1.2.0");
    e.interfaceName = QString::fromLatin1(ServiceEvent::kCommandLine);
    e.serial = serial;
    e.kind = QStringLiteral("control-unit");
    e.usbId = QStringLiteral("1e84:3000");
    e.result = message.isEmpty() ? 0 : -9;
    e.message = message;
    return e;
}

QList<QUuid> ids(const QList<ServiceEvent>& events)
{
    QList<QUuid> list;
    for (const ServiceEvent& e : events) {
        list << e.id;
    }
    return list;
}

class RecordsTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam() && RecordsBackend::serverUrl().isEmpty()) {
            GTEST_SKIP() << RecordsBackend::kNoServer;
        }
        ASSERT_TRUE(backend.create()) << backend.error().toStdString();
    }

    Recorder::Options options(const QString& local = QStringLiteral("local.sqlite")) const
    {
        Recorder::Options o;
        o.database = backend.address();
        o.local = GetParam() ? backend.local(local) : backend.address();
        o.station = QStringLiteral("Bench 2");
        o.retryIntervalMs = 100;
        return o;
    }

    // A database left at the given schema version by hand, with one event in it (version 1's layout).
    void stampVersion(int version)
    {
        const QString name = QStringLiteral("records-raw");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(backend.address().driverName(), name);
            backend.address().applyTo(db);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            const QString key = GetParam() ? QStringLiteral("BIGSERIAL") : QStringLiteral("INTEGER");
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")));
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO schema_version VALUES (%1)").arg(version)));
            const QString events = QStringLiteral(
                "CREATE TABLE events (seq %1 PRIMARY KEY, id TEXT NOT NULL UNIQUE, time TEXT NOT NULL, "
                "station TEXT NOT NULL, os_user TEXT NOT NULL, tool_version TEXT NOT NULL, interface TEXT "
                "NOT NULL, operation TEXT NOT NULL, serial TEXT NOT NULL, kind TEXT NOT NULL, usb_id TEXT "
                "NOT NULL, result INTEGER NOT NULL, message TEXT NOT NULL, details TEXT NOT NULL)");
            ASSERT_TRUE(q.exec(events.arg(key)));
            ASSERT_TRUE(q.exec(QStringLiteral(
                "INSERT INTO events (id, time, station, os_user, tool_version, interface, operation, serial, "
                "kind, usb_id, result, message, details) VALUES ('6f1c1f54-0000-4000-8000-000000000001', "
                "'2025-01-02T03:04:05.006Z', 'old', 'u', '1.1.0', 'window', 'connected', 'OLD-1', "
                "'control-unit', '1e84:3000', 0, '', '{}')")));
        }
        QSqlDatabase::removeDatabase(name);
    }

    RecordsBackend backend{GetParam()};
};

TEST_P(RecordsTest, EventsComeBackVerbatimAndFiltered)
{
    ServiceEvent update = event(QStringLiteral("'); DROP TABLE events; --"), ServiceEvent::kFirmwareUpdate, 2,
                                QStringLiteral("Prüfsumme falsch ✗ \"quoted\" \\ %1 ?"));
    update.details = QStringLiteral(R"({"file":"cu 1.4.2.fw","sha256":"ab01","version":["1.4.1","1.4.2"]})");
    const QList<ServiceEvent> written{event(update.serial, ServiceEvent::kConnected, 1), update,
                                      event(update.serial, ServiceEvent::kFactoryReset, 3),
                                      event(QStringLiteral("CU-100_%"), ServiceEvent::kConnected, 4)};
    {
        RecordStore store;
        ASSERT_EQ(store.open(backend.address()), RecordStore::kOk) << store.errorText().toStdString();
        for (const ServiceEvent& e : written) {
            ASSERT_EQ(store.insert(e), RecordStore::kOk) << store.errorText().toStdString();
        }
        // The same id again (a resend after a lost answer) is no second event.
        ASSERT_EQ(store.insert(written.at(1)), RecordStore::kOk);
    }
    RecordStore store;
    ASSERT_EQ(store.open(backend.address()), RecordStore::kOk);
    EXPECT_EQ(store.count(), 4);
    EXPECT_EQ(store.inStoredOrder(), written);

    const struct
    {
        RecordStore::Filter filter;
        QList<int> expected; // indexes into `written`, newest first
    } cases[] = {
        {{update.serial, {}, {}, 0}, {2, 1, 0}},
        {{update.serial, QString::fromLatin1(ServiceEvent::kFirmwareUpdate), {}, 0}, {1}},
        {{update.serial, {}, {}, 2}, {2, 1}},
        {{update.serial, {}, {}, 2, 1}, {1, 0}},
        {{QStringLiteral("CU-100"), {}, {}, 0}, {}},
        {{{}, {}, QDateTime(QDate(2026, 3, 1), QTime(8, 3), Qt::UTC), 0}, {3, 2}},
    };
    for (const auto& c : cases) {
        QList<ServiceEvent> expected;
        for (int i : c.expected) {
            expected << written.at(i);
        }
        EXPECT_EQ(store.find(c.filter), expected)
            << c.filter.serial.toStdString() << " " << c.expected.size();
    }
    EXPECT_EQ(store.searchSerials(QStringLiteral("drop table")), QStringList{update.serial});
    EXPECT_EQ(store.searchSerials(QStringLiteral("_%")), QStringList{QStringLiteral("CU-100_%")});
    EXPECT_EQ(store.searchSerials(QString()).size(), 2);
}

TEST_P(RecordsTest, SchemaVersionOneIsMigrated)
{
    stampVersion(1);
    RecordStore store;
    ASSERT_EQ(store.open(backend.address()), RecordStore::kOk) << store.errorText().toStdString();
    EXPECT_EQ(store.schemaVersion(), RecordStore::kSchemaVersion);
    ASSERT_EQ(store.bySerial(QStringLiteral("OLD-1")).size(), 1);
    EXPECT_EQ(store.bySerial(QStringLiteral("OLD-1")).first().station, QStringLiteral("old"));
    EXPECT_EQ(store.pushOutbox(event(QStringLiteral("S"), ServiceEvent::kLogClear, 1)), RecordStore::kOk);
    store.close();
    // Opened again, the database is at the current version and nothing runs twice.
    EXPECT_EQ(store.open(backend.address()), RecordStore::kOk) << store.errorText().toStdString();
}

TEST_P(RecordsTest, NewerSchemaOpensReadOnly)
{
    stampVersion(RecordStore::kSchemaVersion + 1);
    RecordStore store;
    ASSERT_EQ(store.open(backend.address()), RecordStore::kOpenedReadOnly);
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_TRUE(store.errorText().contains(QLatin1String("read-only"))) << store.errorText().toStdString();
    EXPECT_EQ(store.bySerial(QStringLiteral("OLD-1")).size(), 1);
    EXPECT_EQ(store.insert(event(QStringLiteral("S"), ServiceEvent::kLogClear, 1)), RecordStore::kReadOnly);
    EXPECT_EQ(store.count(), 1);
}

TEST_P(RecordsTest, TwoWritersAtOnceLoseAndDoubleNothing)
{
    constexpr int kEach = 300;
    QSet<QUuid> sent;
    {
        Recorder first(options(QStringLiteral("first.sqlite")));
        Recorder second(options(QStringLiteral("second.sqlite")));
        for (int i = 0; i < kEach; ++i) {
            for (Recorder* recorder : {&first, &second}) {
                ServiceEvent e = ServiceEvent::create(QString::fromLatin1(ServiceEvent::kParameterWrite));
                e.serial = QStringLiteral("CU-%1").arg(i % 7);
                sent << e.id;
                recorder->record(e);
            }
        }
        ASSERT_TRUE(first.waitForIdle(kCeilingMs));
        ASSERT_TRUE(second.waitForIdle(kCeilingMs));
    }
    RecordStore store;
    ASSERT_EQ(store.open(backend.address()), RecordStore::kOk);
    const QList<ServiceEvent> stored = store.inStoredOrder();
    EXPECT_EQ(stored.size(), 2 * kEach);
    const QList<QUuid> storedIds = ids(stored);
    EXPECT_EQ(QSet<QUuid>(storedIds.cbegin(), storedIds.cend()), sent);
    EXPECT_EQ(stored.first().station, QStringLiteral("Bench 2"));
    EXPECT_EQ(stored.first().toolVersion, QStringLiteral("1.2.0"));
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

TEST(RecordsOutage, ServerStoppedMidStreamGetsEveryEventOnceInOrder)
{
    if (RecordsBackend::serverUrl().isEmpty() || qEnvironmentVariableIsEmpty("SERVICE_TEST_POSTGRES_CTL")) {
        GTEST_SKIP() << RecordsBackend::kNoServer;
    }
    RecordsBackend backend(true);
    ASSERT_TRUE(backend.create()) << backend.error().toStdString();
    Recorder::Options options;
    options.database = backend.address();
    options.local = backend.local();
    options.retryIntervalMs = 100;
    QList<QUuid> sent;
    Recorder recorder(options);
    QSignalSpy failed(&recorder, &Recorder::failed);
    auto send = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ServiceEvent e = ServiceEvent::create(QString::fromLatin1(ServiceEvent::kDatasetExport));
            e.serial = QStringLiteral("CU-7");
            sent << e.id;
            recorder.record(e);
        }
    };
    send(40);
    ASSERT_TRUE(recorder.waitForIdle(kCeilingMs));
    ASSERT_TRUE(RecordsBackend::control(QStringLiteral("-m immediate stop")));
    send(40);
    ASSERT_TRUE(failed.count() > 0 || failed.wait(kCeilingMs));
    EXPECT_FALSE(recorder.waitForIdle(300));
    EXPECT_EQ(recorder.waiting(), 40);
    EXPECT_EQ(recorder.statusText(), QStringLiteral("Records: shared, 40 waiting"));
    ASSERT_TRUE(RecordsBackend::control(QStringLiteral("start")));
    send(20);
    ASSERT_TRUE(recorder.waitForIdle(kCeilingMs));
    RecordStore store;
    ASSERT_EQ(store.open(backend.address()), RecordStore::kOk) << store.errorText().toStdString();
    EXPECT_EQ(ids(store.inStoredOrder()), sent);
    RecordStore outbox;
    ASSERT_EQ(outbox.open(backend.local()), RecordStore::kOk);
    EXPECT_EQ(outbox.outboxCount(), 0);
}

TEST(RecordsLocal, UnwritableFolderSaysSoAndLosesNothingQueued)
{
    QTemporaryDir scratch;
    // A file where the folder should be: refused even to root, which a permission bit would not refuse.
    const QString blocker = writeFile(scratch.filePath("data"));
    Recorder::Options options;
    options.database = RecordsAddress::sqlite(blocker + QStringLiteral("/records.sqlite"));
    options.local = options.database;
    options.retryIntervalMs = 100;
    Recorder recorder(options);
    QSignalSpy failed(&recorder, &Recorder::failed);
    for (int i = 0; i < 3; ++i) {
        recorder.record(event(QStringLiteral("CU-1"), ServiceEvent::kLogDownload, i));
    }
    ASSERT_TRUE(failed.count() > 0 || failed.wait(kCeilingMs));
    const QString message = failed.first().first().toString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(blocker))) << message.toStdString();
    EXPECT_EQ(recorder.waiting(), 3);
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    ASSERT_TRUE(recorder.waitForIdle(kCeilingMs));
    RecordStore store;
    ASSERT_EQ(store.open(options.database), RecordStore::kOk);
    EXPECT_EQ(store.bySerial(QStringLiteral("CU-1")).size(), 3);
}

TEST(RecordsAddress, SettingsTextIsReadWithoutSecrets)
{
    const struct
    {
        const char* setting;
        bool ok;
        RecordsAddress::Kind kind;
        const char* shown; // displayText(), or a part of the error
    } cases[] = {
        {"postgresql://svc@db.example:5433/records?sslmode=verify-full", true, RecordsAddress::Kind::Postgres,
         "postgresql://svc@db.example:5433/records?sslmode=verify-full"},
        {"service=records", true, RecordsAddress::Kind::Postgres, "service=records"},
        {"records", true, RecordsAddress::Kind::Postgres, "service=records"},
        {"/srv/records.sqlite", true, RecordsAddress::Kind::Sqlite, "/srv/records.sqlite"},
        {"postgresql://svc:hunter2@db.example/records", false, RecordsAddress::Kind::Sqlite, "password"},
        {"postgresql://svc@db.example/records?password=hunter2", false, RecordsAddress::Kind::Sqlite,
         "password"},
        {"relative/records.sqlite", false, RecordsAddress::Kind::Sqlite, "neither"},
    };
    for (const auto& c : cases) {
        RecordsAddress address;
        QString error;
        const bool ok = RecordsAddress::parse(QString::fromUtf8(c.setting), &address, &error);
        ASSERT_EQ(ok, c.ok) << c.setting;
        const QString shown = ok ? address.displayText() : error;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shown))) << c.setting << " -> " << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1String("hunter2"))) << c.setting;
        if (ok) {
            EXPECT_EQ(address.kind(), c.kind) << c.setting;
        }
    }
}
} // namespace
