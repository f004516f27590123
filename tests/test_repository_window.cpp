// The window's side of the fleet repository against the throw-away PostgreSQL
// that pg_virtualenv starts for this program: the settings page, the sync
// dialog, the trend's and the overview's source. The station logs in as its own role whose
// password no file holds, so the window has to ask for it.

#include "GuiTestEnvironment.h"
#include "LinkHelpers.h"
#include "RawFiles.h"
#include "SampleFlights.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "core/Settings.h"
#include "plot/ui/XYPlot.h"
#include "repository/PgConnection.h"
#include "repository/RepositoryFetch.h"
#include "repository/RepositoryPush.h"
#include "repository/RepositorySchema.h"
#include "repository/ui/SyncCommand.h"
#include "repository/ui/SyncDialog.h"
#include "trend/ui/EngineTrendWindow.h"
#include "trend/ui/FleetOverviewWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

namespace {

const QString kStation = QStringLiteral("dbname=fleet user=station_w");

// For looking at: TOLM_SCREENSHOTS names a folder that receives the windows as PNG files.
void screenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("TOLM_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    widget.show();  // laid out as a person sees it
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The shown cells of the first `columns` columns, row by row.
QStringList cells(const QAbstractItemModel* rows, int columns)
{
    QStringList texts;
    for (int row = 0; row < rows->rowCount(); ++row)
        for (int column = 0; column < columns; ++column)
            texts << rows->index(row, column).data().toString();
    return texts;
}

int rowOfEngine(const QAbstractItemModel* rows, const QString& engine)
{
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data().toString() == engine)
            return row;
    return -1;
}

// The overview from the repository, its answer shown.
bool showRepository(FleetOverviewWindow& overview)
{
    auto* source = overview.findChild<QComboBox*>("sourceComboBox");
    source->setCurrentIndex(1);
    return waitFor([&] { return source->isEnabled(); });
}

}  // namespace

class TestRepositoryWindow : public QObject {
    Q_OBJECT

    GuiTestEnvironment env;
    QString owner_;  // the server owner's connection, for the test's own checks

    QString ownerValue(const char* statement) const
    {
        repository::PgConnection connection;
        if (!connection.open(owner_))
            return connection.failure();
        const auto result = connection.exec(statement);
        return result ? result->text(0, 0) : connection.failure();
    }

    void fetchInto(const QString& dataRoot, const QString& engine) const
    {
        repository::PgConnection connection;
        QVERIFY(connection.open(owner_));
        QCOMPARE(repository::fetchEngine(connection, engine, dataRoot).failure, QString());
    }

    bool ownerRun(const QString& conninfo, const char* statement) const
    {
        repository::PgConnection connection;
        return connection.open(conninfo) && connection.run(statement);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("PGHOST") == "localhost" || qEnvironmentVariable("PGHOST").startsWith('/'),
                 "run under pg_virtualenv");
        const QString password = qEnvironmentVariable("PGPASSWORD");
        const QString login = QStringLiteral(" user=") + qEnvironmentVariable("PGUSER") + QStringLiteral(" password=") + password;
        owner_ = QStringLiteral("dbname=fleet") + login;
        // From here on only what the window is given: no password in the environment or a file.
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", QFile::encodeName(env.path() + "/no-pgpass"));
        QVERIFY(ownerRun(QStringLiteral("dbname=postgres") + login, "CREATE DATABASE fleet"));
        repository::PgConnection connection;
        QVERIFY(connection.open(owner_));
        QCOMPARE(repository::migrate(connection).failure, QString());
        QVERIFY(connection.run("CREATE ROLE station_w LOGIN PASSWORD 'secret-w' IN ROLE tolm_station"));
    }

    void settingsPageStoresNoPassword_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("refusal");  // empty: accepted
        QTest::newRow("service") << "service=fleet" << "";
        QTest::newRow("key and value") << "dbname=fleet password=secret-w" << "holds a password";
        QTest::newRow("URI") << "postgresql://station_w:secret-w@localhost/fleet" << "holds a password";
        QTest::newRow("unreadable") << "dbname='fleet" << "cannot be read";
    }

    void settingsPageStoresNoPassword()
    {
        QFETCH(QString, connection);
        QFETCH(QString, refusal);
        env.resetSettings();
        env.clearPrompts();
        SettingsDialog dialog;
        QCOMPARE(dialog.findChild<QLineEdit*>("stationNameLE")->text(), QSysInfo::machineHostName());
        dialog.findChild<QLineEdit*>("repositoryConnectionLE")->setText(connection);
        dialog.findChild<QCheckBox*>("syncAfterDownloadCheckBox")->setChecked(true);
        dialog.findChild<QPushButton*>("buttonOk")->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, refusal.isEmpty());
        QCOMPARE(env.prompts().texts().join('|').contains(refusal), true);
        QCOMPARE(settings::text(settings::RepositoryConnection), refusal.isEmpty() ? connection : QString());
        QCOMPARE(settings::flag(settings::RepositorySyncAfterDownload), refusal.isEmpty());
    }

    // The password is asked for late, as a person answers, and kept out of the store.
    void testConnectionAsksForThePasswordOnce()
    {
        env.resetSettings();
        env.clearPrompts();
        env.prompts().answerDelayMs = 300;
        env.prompts().textAnswers.enqueue(QStringLiteral("secret-w"));
        SettingsDialog dialog;
        dialog.findChild<QLineEdit*>("repositoryConnectionLE")->setText(kStation);
        auto* state = dialog.findChild<QLabel*>("connectionStateLabel");
        dialog.findChild<QPushButton*>("testConnectionButton")->click();
        QVERIFY(waitFor([&] { return state->text().startsWith("Connected as station_w to the database fleet, PostgreSQL 15"); }));
        QCOMPARE(env.prompts().calls.size(), 1);
        QVERIFY(env.prompts().calls.first().text.contains("no password supplied"));
        dialog.findChild<QListWidget*>("categoryLW")->setCurrentRow(2);
        screenshot(dialog, QStringLiteral("settings-repository"));
        dialog.findChild<QPushButton*>("buttonOk")->click();
        QSettings store;
        store.sync();
        QFile file(store.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY(stored.contains("station_w"));
        QVERIFY(!stored.contains("secret-w"));
        // Asked again in the same session, it is not asked for again.
        dialog.findChild<QPushButton*>("testConnectionButton")->click();
        QVERIFY(waitFor([&] { return dialog.findChild<QPushButton*>("testConnectionButton")->isEnabled(); }));
        QCOMPARE(env.prompts().calls.size(), 1);
        env.prompts().answerDelayMs = 0;
    }

    void syncDialogPushes_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("pushed") << false;
    }

    // A cancelled push leaves only whole downloads; the next one sends the rest.
    void syncDialogPushes()
    {
        QFETCH(bool, cancel);
        env.clearPrompts();
        settings::setValue(settings::RepositoryConnection, kStation);
        for (int day = 1; day <= 3; ++day)
            writeRaw(env.dataRoot(), "F-GWWW", 1, QStringLiteral("ESN8001-fd-202603%1-0800.raw").arg(day, 2, 10, QLatin1Char('0')),
                     {{day, 0}});
        env.dialogs().onDialog = [&](QDialog& dialog) {
            auto& sync = dynamic_cast<SyncDialog&>(dialog);
            if (cancel)
                sync.reject();
            waitFor([&] { return dialog.result() == QDialog::Accepted; });
            screenshot(dialog, QStringLiteral("sync-dialog"));
            return dialog.result();
        };
        syncToFleetRepository(nullptr);
        const QString said = env.prompts().onlyMessage();
        if (cancel) {
            QVERIFY2(said.endsWith("Cancelled; nothing half stored."), qPrintable(said));
        } else {
            QVERIFY2(said.startsWith("Sync to Fleet Repository|Sent "), qPrintable(said));
            QCOMPARE(ownerValue("SELECT count(*) FROM download"), "3");
        }
        QCOMPARE(ownerValue("SELECT count(*) FROM download d WHERE (SELECT count(*) FROM download_file f"
                            " WHERE f.download_id = d.id) <> cardinality(d.file_names)"
                            " OR NOT EXISTS (SELECT 1 FROM flight WHERE download_id = d.id)"),
                 "0");
        env.dialogs().clear();
    }

    void trendShowsAnotherStationsFlights()
    {
        QTemporaryDir other;
        writeRaw(other.path(), "F-GVVV", 2, "ESN8001-fd-20260501-0900.raw", {{40, 0}, {41, 0}});
        repository::RepositoryPush push(owner_, other.path(), {QStringLiteral("0b6d4c1e-0000-4000-8000-000000000001"), QStringLiteral("base-v")});
        push.start();
        QVERIFY(waitFor([&] { return push.isFinished(); }));
        QCOMPARE(push.outcome().failure, QString());

        EngineTrendWindow window(nullptr, env.dataRoot(), env.path() + "/index.db");
        auto* engines = window.findChild<QComboBox*>("engineCombo");
        QVERIFY(window.showEngine("8001"));
        auto* bins = window.findChild<QComboBox*>("binCombo");
        bins->setCurrentIndex(bins->findData(1));
        const qsizetype local = window.series().points.size();
        window.findChild<QComboBox*>("sourceCombo")->setCurrentIndex(1);
        QVERIFY(waitFor([&] { return window.findChild<QComboBox*>("sourceCombo")->isEnabled(); }));
        QVERIFY2(engines->currentText().contains("8001  (F-GVVV/2"), qPrintable(engines->currentText()));
        QCOMPARE(window.series().points.size(), local + 2);
        screenshot(window, QStringLiteral("repository-trend"));

        // The overview names the station of the engine's latest download.
        FleetOverviewWindow overview(nullptr);
        auto* source = overview.findChild<QComboBox*>("sourceComboBox");
        source->setCurrentIndex(1);
        QVERIFY(waitFor([&] { return source->isEnabled(); }));
        const QAbstractItemModel* rows = overview.shownRows();
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->headerData(rows->columnCount() - 1, Qt::Horizontal).toString(), "Station");
        QCOMPARE(rows->index(0, rows->columnCount() - 1).data().toString(), "base-v");
        screenshot(overview, QStringLiteral("repository-fleet"));
    }

    // An engine only the repository knows opens from its row in the repository's trend.
    void repositoryRowOpensTheRepositoryTrend()
    {
        QTemporaryDir other;
        writeSampleRawFile(other.path(), "F-GXXX", 1, "ESN8002-fd-20260601-1000.raw", {{50, 0}, {51, 0}, {52, 1}});
        writeSampleRawFile(other.path(), "F-GXXX", 1, "ESN8002-fd-20260602-1000.raw", {{53, 0}, {54, 0}});
        repository::RepositoryPush push(owner_, other.path(), {QStringLiteral("0b6d4c1e-0000-4000-8000-000000000002"), QStringLiteral("base-x")});
        push.start();
        QVERIFY(waitFor([&] { return push.isFinished(); }));
        QCOMPARE(push.outcome().failure, QString());

        MainWindow window;
        window.findChild<QAction*>("actionFleetOverview")->trigger();
        auto* fleet = window.findChild<FleetOverviewWindow*>();
        QVERIFY(fleet && showRepository(*fleet));
        QVERIFY(QTest::qWaitForWindowExposed(fleet));
        QTableView* table = fleet->table();
        const QPoint where = table->visualRect(table->model()->index(rowOfEngine(table->model(), "8002"), 1)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, where);  // a double-click begins as a click
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, where);
        auto* trend = window.findChild<EngineTrendWindow*>();
        QVERIFY(trend);
        auto* source = trend->findChild<QComboBox*>("sourceCombo");
        QVERIFY(waitFor([&] { return source->isEnabled(); }));
        QCOMPARE(source->currentText(), "fleet repository");
        QCOMPARE(trend->findChild<QComboBox*>("engineCombo")->currentData().toString(), "8002");
        QCOMPARE(trend->series().points.size(), 5);
        QCOMPARE(trend->series().points.last().flightNumber, 54);
        // The report wants the download on this station: no save chooser, the way to fetch it told.
        const qsizetype asked = env.prompts().chooserDirs.size();
        trend->findChild<QAction*>("actionEngineReport")->trigger();
        QCOMPARE(env.prompts().chooserDirs.size(), asked);
        QVERIFY(trend->statusBar()->currentMessage().endsWith("tolm-cli fetch --esn 8002"));
        trend->resize(1165, 640);
        screenshot(*trend, QStringLiteral("repository-trend-from-overview"));
    }

    // With every download fetched, both sources show the same rows, for each indicator read anew.
    // Choosing a parameter and a bin starts two reads: only the latter's answer may be shown.
    void repositoryOverviewEqualsLocal()
    {
        fetchInto(env.dataRoot(), "8001");
        fetchInto(env.dataRoot(), "8002");
        FleetOverviewWindow local(nullptr);
        local.reload();
        FleetOverviewWindow fleet(nullptr);
        QVERIFY(showRepository(fleet));
        const int columns = local.shownRows()->columnCount();
        QStringList values;
        for (const auto& [parameter, bin] : {std::pair(7, 0), std::pair(0, 1), std::pair(3, 2)}) {
            for (FleetOverviewWindow* window : {&local, &fleet}) {
                auto* parameters = window->findChild<QComboBox*>("parameterComboBox");
                parameters->setCurrentIndex(parameters->findData(parameter));
                auto* bins = window->findChild<QComboBox*>("binComboBox");
                bins->setCurrentIndex(bins->findData(bin));
            }
            QVERIFY(waitFor([&] { return fleet.findChild<QComboBox*>("sourceComboBox")->isEnabled(); }));
            const QAbstractItemModel* rows = fleet.shownRows();
            QCOMPARE(rows->rowCount(), 2);
            QCOMPARE(cells(rows, columns), cells(local.shownRows(), columns));
            QCOMPARE(fleet.findChild<QLabel*>("summaryLabel")->text(), local.findChild<QLabel*>("summaryLabel")->text());
            values << rows->index(rowOfEngine(rows, "8002"), columns - 3).data().toString();
        }
        // Each indicator its own values.
        QCOMPARE(QSet<QString>(values.begin(), values.end()).size(), 3);
        QVERIFY(!values.contains(QString()));
        screenshot(fleet, QStringLiteral("repository-fleet-two-stations"));
    }
};

QTEST_MAIN(TestRepositoryWindow)
#include "test_repository_window.moc"
