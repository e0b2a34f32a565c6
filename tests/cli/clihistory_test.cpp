// "service-cli history": the built binary reading the service records the settings point it at.
#include "core/applicationidentity.h"
#include "processrun.h"
#include "records/recordstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CliHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The binary finds its application-data folder the same way under this XDG_DATA_HOME.
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        ApplicationIdentity::apply();
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        RecordStore store;
        ASSERT_EQ(store.open(RecordsAddress::sqlite(dataDir + "/records.sqlite")), RecordStore::kOk);
        const struct
        {
            const char* serial;
            const char* operation;
            int day;
            int result;
        } events[] = {{"CU-1", ServiceEvent::kConnected, 1, 0},
                      {"'); DROP TABLE events; --", ServiceEvent::kFirmwareUpdate, 2, -9},
                      {"CU-1", ServiceEvent::kFactoryReset, 3, 0}};
        for (const auto& e : events) {
            ServiceEvent event = ServiceEvent::create(QString::fromLatin1(e.operation));
            event.serial = QString::fromUtf8(e.serial);
            event.time = QDateTime(QDate(2026, 3, e.day), QTime(9, 0), Qt::UTC);
            event.result = e.result;
            event.station = "Bench 2";
            ASSERT_EQ(store.insert(event), RecordStore::kOk);
        }
    }

    QJsonObject run(const QStringList& arguments, int* code)
    {
        const ProcessRun run =
            runProcess(SERVICE_CLI_BINARY, QStringList{"history"} + arguments + QStringList{"--json"},
                       home.path(), {{"QT_QPA_PLATFORM", "no-such-platform"}, {"LC_ALL", "C"}}, 30000);
        *code = run.code;
        EXPECT_FALSE(run.out.contains("hunter2")) << run.out.toStdString();
        return QJsonDocument::fromJson(run.out).object();
    }

    QTemporaryDir home;
    QString dataDir;
};

TEST_F(CliHistory, ListsTheRecordsNewestFirstByFilter)
{
    const struct
    {
        QStringList arguments;
        QStringList serials; // as listed
    } cases[] = {
        {{}, {"CU-1", "'); DROP TABLE events; --", "CU-1"}},
        {{"--serial", "CU-1"}, {"CU-1", "CU-1"}},
        {{"--serial", "'); DROP TABLE events; --"}, {"'); DROP TABLE events; --"}},
        {{"--since", "2026-03-02"}, {"CU-1", "'); DROP TABLE events; --"}},
        {{"--serial", "CU-1", "--since", "2026-03-02T12:00Z"}, {"CU-1"}},
        {{"--serial", "nobody"}, {}},
    };
    for (const auto& c : cases) {
        int code = -1;
        const QJsonObject document = run(c.arguments, &code);
        EXPECT_EQ(code, 0) << c.arguments.join(QLatin1Char(' ')).toStdString();
        QStringList serials;
        for (const QJsonValue& event : document.value("events").toArray()) {
            serials << event.toObject().value("serial").toString();
        }
        EXPECT_EQ(serials, c.serials) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
    int code = -1;
    const QJsonObject all = run({}, &code);
    const QJsonObject failed = all.value("events").toArray().at(1).toObject();
    EXPECT_EQ(failed.value("operation").toString(), "firmware-update");
    EXPECT_EQ(failed.value("result").toInt(), -9);
    EXPECT_EQ(failed.value("station").toString(), "Bench 2");
}

TEST_F(CliHistory, RefusesBadDatesAndPasswordsInTheSettings)
{
    int code = -1;
    run({"--since", "yesterday"}, &code);
    EXPECT_EQ(code, 1);
    {
        QSettings settings(dataDir + QLatin1Char('/') + QCoreApplication::applicationName() + ".ini",
                           QSettings::IniFormat);
        settings.setValue("Records/database", "postgresql://svc:hunter2@127.0.0.1:1/records");
    }
    const QJsonObject document = run({}, &code);
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(document.value("error").toString().contains("password"));
}
} // namespace
