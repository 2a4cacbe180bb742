#include "core/store/database.h"
#include "core/store/migrations.h"
#include "core/store/pgdriver.h"
#include "core/store/query.h"
#include "core/store/recordset.h"
#include "core/valueforms.h"
#include "tests/support/fixedclock.h"
#include "tests/support/previousrelease.h"
#include "tests/support/tempdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <sys/stat.h>

Q_DECLARE_METATYPE(Database::Kind)

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverLocations_data();
    void serverLocations();
    void newFileGetsFullSchemaAndSeedRows();
    void newFileGetsEveryMigration_data();
    void newFileGetsEveryMigration();
    void previousReleaseFileIsRecordedAsVersionOne_data();
    void previousReleaseFileIsRecordedAsVersionOne();
    void foreignOrIncompleteFileIsRefusedUntouched_data();
    void foreignOrIncompleteFileIsRefusedUntouched();
    void failingMigrationLeavesTheFileAtItsLastStep();
    void emptiedAdminTableStaysEmpty();
    void transactionsAndQueries();
    void unreadableFileLeavesConnectionClosed_data();
    void unreadableFileLeavesConnectionClosed();
    void tableAndColumnNamesAreCaseBlind();
    void snapshotDoesNotSeeLaterRows();
    void findOnDatePositionsOrEnds();
    void newRowReadsNullInUnwrittenSlots();
    void sqlComparisonCaseBlindProgramComparisonExact();
    void quotesAreDataNotSql();
    void movesAndEnds();
    void updateAndDeleteWriteThrough();
    void unreadableTextIsRefusedAndNothingWritten_data();
    void unreadableTextIsRefusedAndNothingWritten();
    void typedTextIsConverted();
    void valueForms();
};

void TestDatabase::newFileGetsFullSchemaAndSeedRows()
{
    TempDatabase db;
    QVERIFY(db.isOpen());
    QCOMPARE(db.scalar(QStringLiteral("select password from admin")).toString(), QStringLiteral("admin"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from admin")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL

    RecordSet employee;
    QVERIFY(employee.open(QStringLiteral("Select * from Employee")));
    const QStringList expected = {"id",
                                  "emp_id",
                                  "emp_lname",
                                  "emp_fname",
                                  "emp_mname",
                                  "emp_sex",
                                  "emp_dob",
                                  "emp_apt",
                                  "emp_address",
                                  "city",
                                  "emp_state",
                                  "zip",
                                  "emp_home_phone",
                                  "emp_work_phone",
                                  "emp_cp",
                                  "sss",
                                  "Job_Description",
                                  "reg_wage",
                                  "ot_wage",
                                  "date_hired",
                                  "status",
                                  "Notes",
                                  "payroll_id"};
    QCOMPARE(employee.columns(), expected);
    for (const char* table : {"timesheet", "Terminal", "details", "summary"}) {
        RecordSet set;
        QVERIFY2(set.open(QStringLiteral("Select * from ") + QLatin1String(table)), table);
    }
    // The punch path and the reports rely on these indexes.
    const QString plan =
        db.scalar(QStringLiteral("select group_concat(name) from sqlite_master where type = 'index'")).toString();
    QVERIFY(plan.contains(QStringLiteral("Employee_emp_id")));
    QVERIFY(plan.contains(QStringLiteral("timesheet_emp_id_rsdate")));

    // Wages, social security numbers and the terminal's site key: for the owner only, the log and index alike.
    const auto ownerOnly = [](const QStringList& files) {
        for (const QString& file : files) {
            struct stat seen = {};
            QVERIFY2(::stat(QFile::encodeName(file).constData(), &seen) == 0, qPrintable(file));
            QCOMPARE(seen.st_mode & 0777, 0600u);
        }
    };
    db.exec(QStringLiteral("UPDATE admin SET password = password"));
    ownerOnly({db.path(), db.path() + "-wal", db.path() + "-shm"});

    TempDatabase client(Database::Kind::Client);
    QCOMPARE(client.scalar(QStringLiteral("select ip from server")).toString(), QStringLiteral("127.0.0.1"));
    client.exec(QStringLiteral("UPDATE server SET ip = '10.0.0.1'"));
    ownerOnly({client.path()});
}

void TestDatabase::newFileGetsEveryMigration_data()
{
    QTest::addColumn<Database::Kind>("kind");
    QTest::addColumn<bool>("emptyFile");
    QTest::addColumn<QString>("seeded");
    QTest::newRow("server, no file") << Database::Kind::Server << false << "select password from admin";
    QTest::newRow("server, empty file") << Database::Kind::Server << true << "select password from admin";
    QTest::newRow("client, no file") << Database::Kind::Client << false << "select ip from server";
    QTest::newRow("client, empty file") << Database::Kind::Client << true << "select ip from server";
}

void TestDatabase::newFileGetsEveryMigration()
{
    QFETCH(Database::Kind, kind);
    QFETCH(bool, emptyFile);
    QFETCH(QString, seeded);
    FixedClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath("new.mdb");
    if (emptyFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString error;
    QVERIFY2(Database::open(kind, path, &error), qPrintable(error));
    Query history;
    QVERIFY(history.exec("SELECT version, description, applied_at FROM schema_migrations ORDER BY version"));
    int count = 0;
    for (const Migrations::Migration& step : Migrations::forKind(kind)) {
        QVERIFY(history.next());
        QCOMPARE(history.value(0).toInt(), step.version);
        QCOMPARE(history.text(1), step.description);
        QVERIFY2(history.text(2).endsWith('Z'), qPrintable(history.text(2))); // UTC
        QCOMPARE(QDateTime::fromString(history.text(2), Qt::ISODate), clock.now());
        ++count;
    }
    QVERIFY(!history.next() && history.error().isEmpty());
    QVERIFY(count > 0);
    Query seed;
    QVERIFY(seed.exec(seeded) && seed.next());
    QVERIFY(!seed.isNull(0));
    Database::close();
}

void TestDatabase::previousReleaseFileIsRecordedAsVersionOne_data()
{
    QTest::addColumn<Database::Kind>("kind");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("punched.mdb") << Database::Kind::Server << kPreviousServerSchema;
    QTest::newRow("client.mdb") << Database::Kind::Client << kPreviousClientSchema;
}

void TestDatabase::previousReleaseFileIsRecordedAsVersionOne()
{
    QFETCH(Database::Kind, kind);
    QFETCH(QStringList, statements);
    QTemporaryDir dir;
    const QString path = dir.filePath("previous.mdb");
    makeFile(path, statements + QStringList{"PRAGMA journal_mode=WAL"});
    QStringList before;
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        reader.setDatabaseName(path);
        QVERIFY(reader.open());
        before = everyRowOf(reader);
        reader.close();
    }
    QSqlDatabase::removeDatabase("reader");
    QVERIFY(!before.isEmpty());

    // Recorded as at the first step, then brought through the later ones; opened twice, as at two starts:
    // recorded once, every row kept.
    QStringList versions;
    for (const Migrations::Migration& step : Migrations::forKind(kind))
        versions << QString::number(step.version);
    QCOMPARE(versions.first(), QStringLiteral("1"));
    for (int start = 0; start < 2; ++start) {
        QString error;
        QVERIFY2(Database::open(kind, path, &error), qPrintable(error));
        QCOMPARE(everyRowOf(gConn), before);
        // Recorded at the first step, then brought through the later ones.
        QStringList versions;
        for (const Migrations::Migration& step : Migrations::forKind(kind))
            versions << QString::number(step.version);
        Query history;
        QVERIFY(history.exec("SELECT group_concat(version) FROM schema_migrations") && history.next());
        QCOMPARE(history.text(0), versions.join(QLatin1Char(',')));
        Database::close();
    }
}

void TestDatabase::foreignOrIncompleteFileIsRefusedUntouched_data()
{
    QTest::addColumn<Database::Kind>("kind");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("named");
    QStringList lacking = kPreviousServerSchema;
    lacking.first().remove(" emp_cp TEXT COLLATE NOCASE,");
    QStringList newer = kPreviousClientSchema;
    newer << "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, description TEXT, applied_at TEXT)"
          << "INSERT INTO schema_migrations VALUES (99, 'later', '2030-01-01T00:00:00Z')";
    QTest::newRow("another program's database") << Database::Kind::Server
                                                << QStringList{"CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)",
                                                               "INSERT INTO notes (body) VALUES ('mine')"}
                                                << "table Employee";
    QTest::newRow("a column missing") << Database::Kind::Server << lacking << "column Employee.emp_cp";
    QTest::newRow("the client's file opened as the server's")
        << Database::Kind::Server << kPreviousClientSchema << "table admin";
    QTest::newRow("a newer release's file") << Database::Kind::Client << newer << "version 99";
}

void TestDatabase::foreignOrIncompleteFileIsRefusedUntouched()
{
    QFETCH(Database::Kind, kind);
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString path = dir.filePath("other.mdb");
    makeFile(path, statements);
    const QByteArray before = bytesOf(path);
    QString error;
    QVERIFY(!Database::open(kind, path, &error));
    QVERIFY(!Database::isOpen());
    QVERIFY2(error.contains(named), qPrintable(error));
    QVERIFY2(Database::refusal().contains(named), qPrintable(Database::refusal()));
    QCOMPARE(bytesOf(path), before);
    QVERIFY(!QFile::exists(path + "-wal"));
}

void TestDatabase::failingMigrationLeavesTheFileAtItsLastStep()
{
    TempDatabase db;
    const QString tablesBefore = db.scalar("SELECT group_concat(name) FROM sqlite_master").toString();
    auto steps = Migrations::forKind(Database::Kind::Server);
    const QString applied = db.scalar("SELECT group_concat(version) FROM schema_migrations").toString();
    const int good = steps.back().version + 1;
    const int bad = good + 1;
    steps.push_back({good, "a table", [](QSqlDatabase& conn, QString* error) {
                         QSqlQuery query(conn);
                         const bool made = query.exec("CREATE TABLE added (id INTEGER PRIMARY KEY)");
                         *error = query.lastError().text();
                         return made;
                     }});
    steps.push_back({bad, "fails half way", [](QSqlDatabase& conn, QString* error) {
                         QSqlQuery query(conn);
                         query.exec("CREATE TABLE half (id INTEGER PRIMARY KEY)");
                         query.exec("INSERT INTO Employee (emp_id) VALUES ('half')");
                         *error = "planned failure";
                         return false;
                     }});
    QString error;
    QCOMPARE(Migrations::migrate(gConn, steps, &error), Migrations::Outcome::Failed);
    QVERIFY2(error.contains(QStringLiteral("version %1").arg(bad)) && error.contains("planned failure"),
             qPrintable(error));
    QCOMPARE(db.scalar("SELECT group_concat(version) FROM schema_migrations").toString(),
             applied + QStringLiteral(",%1").arg(good));
    QCOMPARE(db.scalar("SELECT group_concat(name) FROM sqlite_master").toString(), tablesBefore + ",added");
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Employee").toInt(), 0);
}

void TestDatabase::emptiedAdminTableStaysEmpty()
{
    TempDatabase db;
    db.exec("DELETE FROM admin");
    Database::close();
    QVERIFY(Database::open(Database::Kind::Server, db.path()));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM admin").toInt(), 0);
}

void TestDatabase::transactionsAndQueries()
{
    TempDatabase db;
    {
        Transaction undone;
        QVERIFY(undone.isActive());
        Query insert;
        QVERIFY(insert.exec("INSERT INTO Terminal (ip) VALUES (?)", {"10.0.0.1"}));
        QCOMPARE(insert.rowsAffected(), 1);
    } // left without commit
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Terminal").toInt(), 0);
    {
        Transaction kept;
        Query insert;
        QVERIFY(insert.exec("INSERT INTO Terminal (ip) VALUES (?), (?)", {"10.0.0.2", QVariant()}));
        QVERIFY(kept.commit());
    }
    // Two queries of the same text step side by side, each through its own rows.
    Query outer;
    Query inner;
    QVERIFY(outer.exec("SELECT ip FROM Terminal ORDER BY id"));
    QVERIFY(outer.next());
    QVERIFY(inner.exec("SELECT ip FROM Terminal ORDER BY id"));
    QVERIFY(inner.next() && inner.next());
    QVERIFY(inner.isNull(0));
    QCOMPARE(outer.text(0), QStringLiteral("10.0.0.2"));
    QVERIFY(outer.next() && outer.isNull(0) && !outer.next());
    QVERIFY(outer.error().isEmpty());

    Query broken;
    QVERIFY(!broken.exec("SELECT nothing FROM nowhere"));
    QVERIFY(!broken.error().isEmpty());
    QVERIFY(!broken.next());

    // A set opened for reading refuses writes; one opened for its table writes there.
    RecordSet reading;
    QVERIFY(reading.open("Select * from Terminal"));
    QVERIFY(reading.setValue("ip", "10.9.9.9"));
    QVERIFY(!reading.update());
    QVERIFY(!reading.lastError().isEmpty());
    QVERIFY(!reading.deleteCurrent());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Terminal WHERE ip = '10.9.9.9'").toInt(), 0);
    RecordSet writing;
    QVERIFY(!writing.openWritable("Terminal; DROP TABLE admin", "Select * from Terminal"));
    QVERIFY(writing.openWritable("Terminal", "Select * from Terminal"));
    QVERIFY(writing.setValue("ip", "10.9.9.9"));
    QVERIFY(writing.update());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Terminal WHERE ip = '10.9.9.9'").toInt(), 1);

    // A query still on its rows when the database closes fails from then on instead of stepping a closed file.
    Query pending;
    QVERIFY(pending.exec("SELECT ip FROM Terminal ORDER BY id") && pending.next());
    Database::close();
    QVERIFY(!pending.next());
    QVERIFY(!pending.error().isEmpty());
    QVERIFY(Database::open(Database::Kind::Server, db.path()));
}

void TestDatabase::unreadableFileLeavesConnectionClosed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << "bytes";
    QTest::newRow("a directory") << "dir";
    if (geteuid() != 0)
        QTest::newRow("no permission") << "noperm";
}

void TestDatabase::unreadableFileLeavesConnectionClosed()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("punched.mdb"));
    if (kind == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray junk;
        for (int i = 0; i < 8192; ++i)
            junk.append(char((i * 7919) % 251));
        file.write(junk);
        file.close();
        if (kind == QLatin1String("noperm"))
            file.setPermissions(QFileDevice::Permissions());
    }
    QString error;
    QVERIFY(!Database::open(Database::Kind::Server, path, &error));
    QVERIFY(!Database::isOpen());
    QVERIFY(!error.isEmpty());
    if (kind == QLatin1String("bytes"))
        QCOMPARE(QFileInfo(path).size(), qint64(8192)); // the file was left as it was
    RecordSet set;
    QVERIFY(!set.open(QStringLiteral("Select * from Employee")));
}

void TestDatabase::tableAndColumnNamesAreCaseBlind()
{
    TempDatabase db;
    db.addEmployee(QStringLiteral("A1"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    RecordSet lower;
    RecordSet upper;
    QVERIFY(lower.open(QStringLiteral("Select * from employee")));
    QVERIFY(upper.open(QStringLiteral("Select * from Employee")));
    QCOMPARE(lower.recordCount(), 1);
    QCOMPARE(upper.recordCount(), 1);
    QCOMPARE(lower.value(QStringLiteral("EMP_FNAME")).toString(), QStringLiteral("Ann"));
    QCOMPARE(upper.value(QStringLiteral("emp_fname")).toString(), QStringLiteral("Ann"));
    QCOMPARE(upper.value(QStringLiteral("Zip")), upper.value(QStringLiteral("zip")));
    RecordSet sheet;
    QVERIFY(sheet.open(QStringLiteral("Select * from TimeSheet")));
}

void TestDatabase::snapshotDoesNotSeeLaterRows()
{
    TempDatabase db;
    db.addEmployee(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    RecordSet before;
    QVERIFY(before.open(QStringLiteral("Select * from Employee")));
    RecordSet writer;
    QVERIFY(writer.openWritable("Employee", QStringLiteral("Select * from Employee")));
    writer.addNew();
    writer.setValue(QStringLiteral("emp_id"), QStringLiteral("2"));
    QVERIFY(writer.update());
    QCOMPARE(before.recordCount(), 1);
    RecordSet after;
    QVERIFY(after.open(QStringLiteral("Select * from Employee")));
    QCOMPARE(after.recordCount(), 2);
    QCOMPARE(writer.recordCount(), 2); // the adding set sees its own row
}

void TestDatabase::findOnDatePositionsOrEnds()
{
    TempDatabase db;
    const QDate day(2026, 3, 2);
    db.addTimesheet(QStringLiteral("1"), day.addDays(-2), {t("08:00:00")});
    db.addTimesheet(QStringLiteral("1"), day.addDays(-1), {t("09:00:00")});
    db.addTimesheet(QStringLiteral("1"), day, {t("10:00:00")});
    RecordSet sheet;
    QVERIFY(sheet.open(QStringLiteral("Select * from timesheet where emp_id = ?"), {QStringLiteral("1")}));
    sheet.moveFirst();
    QVERIFY(sheet.find(QStringLiteral("rsdate"), ValueForms::showDate(day))); // typed text form
    QCOMPARE(sheet.value(QStringLiteral("in1")).toTime(), QTime(10, 0));
    sheet.moveFirst();
    QVERIFY(sheet.find(QStringLiteral("rsdate"), day.addDays(-1))); // a date value
    QCOMPARE(sheet.absolutePosition(), 1);
    sheet.moveFirst();
    QVERIFY(!sheet.find(QStringLiteral("rsdate"), day.addDays(1)));
    QVERIFY(sheet.eof());
    // The search runs forward from the current row only.
    sheet.moveLast();
    QVERIFY(!sheet.find(QStringLiteral("rsdate"), day.addDays(-2)));
    QVERIFY(sheet.eof());
}

void TestDatabase::newRowReadsNullInUnwrittenSlots()
{
    TempDatabase db;
    RecordSet sheet;
    QVERIFY(sheet.openWritable("timesheet", QStringLiteral("Select * from timesheet")));
    QVERIFY(sheet.eof() && sheet.bof());
    sheet.addNew();
    sheet.setValue(QStringLiteral("rsdate"), QDate(2026, 3, 2));
    sheet.setValue(QStringLiteral("emp_id"), QStringLiteral("1"));
    sheet.setValue(QStringLiteral("in1"), QTime(8, 0, 5));
    QVERIFY2(sheet.update(), qPrintable(sheet.lastError()));
    RecordSet again;
    QVERIFY(again.open(QStringLiteral("Select * from timesheet")));
    QCOMPARE(again.recordCount(), 1);
    QCOMPARE(again.value(QStringLiteral("rsdate")).toDate(), QDate(2026, 3, 2));
    QCOMPARE(again.value(QStringLiteral("in1")).toTime(), QTime(8, 0, 5));
    for (const char* slot : {"out1", "in2", "out2", "in3", "out3"})
        QVERIFY2(again.value(QLatin1String(slot)).isNull(), slot);
    // Stored forms are the ones other tools (and the reports) read.
    QCOMPARE(db.scalar(QStringLiteral("select rsdate || ' ' || in1 from timesheet")).toString(),
             QStringLiteral("2026-03-02 08:00:05"));
}

void TestDatabase::sqlComparisonCaseBlindProgramComparisonExact()
{
    TempDatabase db;
    db.addEmployee(QStringLiteral("ABC"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    RecordSet set;
    QVERIFY(set.open(QStringLiteral("Select * from Employee where emp_id = ?"), {QStringLiteral("abc")}));
    QCOMPARE(set.recordCount(), 1);
    QVERIFY(set.value(QStringLiteral("emp_id")).toString() != QStringLiteral("abc"));
}

void TestDatabase::quotesAreDataNotSql()
{
    TempDatabase db;
    const QString id = QStringLiteral("O'Brien' OR '1'='1");
    db.addEmployee(QStringLiteral("X"), QStringLiteral("Other"), QStringLiteral("Person"));
    RecordSet writer;
    QVERIFY(writer.openWritable("Employee", QStringLiteral("Select * from Employee where emp_id = ?"), {id}));
    QCOMPARE(writer.recordCount(), 0);
    writer.addNew();
    writer.setValue(QStringLiteral("emp_id"), id);
    writer.setValue(QStringLiteral("emp_lname"), QStringLiteral("O'Brien"));
    QVERIFY(writer.update());
    RecordSet found;
    QVERIFY(found.open(QStringLiteral("Select * from Employee where emp_id = ?"), {id}));
    QCOMPARE(found.recordCount(), 1);
    QCOMPARE(found.value(QStringLiteral("emp_id")).toString(), id);
    QCOMPARE(found.value(QStringLiteral("emp_lname")).toString(), QStringLiteral("O'Brien"));
}

void TestDatabase::movesAndEnds()
{
    TempDatabase db;
    for (const char* id : {"1", "2", "3"})
        db.addEmployee(QLatin1String(id), QStringLiteral("F"), QStringLiteral("L"));
    RecordSet set;
    QVERIFY(set.open(QStringLiteral("Select * from Employee")));
    QCOMPARE(set.recordCount(), 3);
    QVERIFY(!set.bof() && !set.eof());
    set.movePrevious();
    QVERIFY(set.bof());
    QVERIFY(set.value(QStringLiteral("emp_id")).isNull());
    set.movePrevious(); // no failure past the end
    set.moveNext();
    QCOMPARE(set.value(QStringLiteral("emp_id")).toString(), QStringLiteral("1"));
    set.moveLast();
    QCOMPARE(set.value(QStringLiteral("emp_id")).toString(), QStringLiteral("3"));
    set.moveNext();
    QVERIFY(set.eof());
    set.moveNext();
    QVERIFY(set.eof());
    set.movePrevious();
    QCOMPARE(set.value(QStringLiteral("emp_id")).toString(), QStringLiteral("3"));
    QCOMPARE(set.valueAt(1, QStringLiteral("emp_id")).toString(), QStringLiteral("2"));
}

void TestDatabase::updateAndDeleteWriteThrough()
{
    TempDatabase db;
    for (const char* id : {"1", "2", "3"})
        db.addEmployee(QLatin1String(id), QStringLiteral("F"), QStringLiteral("L"));
    RecordSet set;
    QVERIFY(set.openWritable("Employee", QStringLiteral("Select * from Employee")));
    set.moveNext();
    set.setValue(QStringLiteral("emp_fname"), QStringLiteral("Bea"));
    QVERIFY(set.update());
    QCOMPARE(db.scalar(QStringLiteral("select emp_fname from Employee where emp_id = '2'")).toString(),
             QStringLiteral("Bea"));
    QVERIFY(set.deleteCurrent());
    QCOMPARE(set.recordCount(), 2);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Employee")).toInt(), 2);
    set.moveNext();
    QCOMPARE(set.value(QStringLiteral("emp_id")).toString(), QStringLiteral("3"));
    set.movePrevious();
    QCOMPARE(set.value(QStringLiteral("emp_id")).toString(), QStringLiteral("1"));
    // Nothing to delete or update before the first row.
    set.movePrevious();
    QVERIFY(!set.deleteCurrent());
    QVERIFY(!set.lastError().isEmpty());
    QVERIFY(!set.setValue(QStringLiteral("emp_fname"), QStringLiteral("X")));
    QVERIFY(!set.update());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Employee")).toInt(), 2);
}

void TestDatabase::unreadableTextIsRefusedAndNothingWritten_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("date placeholder") << "emp_dob" << ValueForms::kDatePlaceholder;
    QTest::newRow("impossible date") << "date_hired"
                                     << "02/30/2026";
    QTest::newRow("wage with letters") << "reg_wage"
                                       << "12.5O";
    QTest::newRow("wage with comma") << "ot_wage"
                                     << "1,000";
    QTest::newRow("status text") << "status"
                                 << "yes";
}

void TestDatabase::unreadableTextIsRefusedAndNothingWritten()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    TempDatabase db;
    db.addEmployee(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("Lee"), 10.0, 15.0);
    RecordSet set;
    QVERIFY(set.openWritable("Employee", QStringLiteral("Select * from Employee")));
    set.setValue(QStringLiteral("emp_fname"), QStringLiteral("Changed"));
    set.setValue(column, text);
    QVERIFY(!set.update());
    QVERIFY2(set.lastError().contains(text), qPrintable(set.lastError()));
    QCOMPARE(db.scalar(QStringLiteral("select emp_fname from Employee")).toString(), QStringLiteral("Ann"));
    // Adding a row with the same text writes nothing either.
    set.addNew();
    set.setValue(QStringLiteral("emp_id"), QStringLiteral("2"));
    set.setValue(column, text);
    QVERIFY(!set.update());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Employee")).toInt(), 1);

    RecordSet sheet;
    QVERIFY(sheet.openWritable("timesheet", QStringLiteral("Select * from timesheet")));
    sheet.addNew();
    sheet.setValue(QStringLiteral("in1"), QStringLiteral("25:00:00"));
    QVERIFY(!sheet.update());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from timesheet")).toInt(), 0);
}

void TestDatabase::typedTextIsConverted()
{
    TempDatabase db;
    RecordSet set;
    QVERIFY(set.openWritable("Employee", QStringLiteral("Select * from Employee")));
    set.addNew();
    set.setValue(QStringLiteral("emp_dob"), QStringLiteral("7/4/1990"));
    set.setValue(QStringLiteral("date_hired"), QStringLiteral("2024-01-15"));
    set.setValue(QStringLiteral("reg_wage"), QStringLiteral(" 12.75 "));
    set.setValue(QStringLiteral("status"), 1);
    QVERIFY2(set.update(), qPrintable(set.lastError()));
    QCOMPARE(set.value(QStringLiteral("emp_dob")).toDate(), QDate(1990, 7, 4));
    QCOMPARE(set.value(QStringLiteral("reg_wage")).toDouble(), 12.75);
    QCOMPARE(
        db.scalar(QStringLiteral("select emp_dob || '|' || date_hired || '|' || reg_wage from Employee")).toString(),
        QStringLiteral("1990-07-04|2024-01-15|12.75"));
    QCOMPARE(db.scalar(QStringLiteral("select typeof(reg_wage) from Employee")).toString(), QStringLiteral("real"));
}

void TestDatabase::valueForms()
{
    using namespace ValueForms;
    QCOMPARE(showDate(QDate(2026, 3, 2)), QStringLiteral("03/02/2026"));
    QCOMPARE(showTime(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
    QCOMPARE(showDateTime(QDateTime(QDate(2026, 12, 7), QTime(23, 59, 58))), QStringLiteral("12/07/2026 23:59:58"));
    QCOMPARE(readDate(QStringLiteral("3/2/2026")), std::optional<QDate>(QDate(2026, 3, 2)));
    QCOMPARE(readDate(QStringLiteral("03/02/2026")), std::optional<QDate>(QDate(2026, 3, 2)));
    QCOMPARE(readDate(QStringLiteral("2026-03-02")), std::optional<QDate>(QDate(2026, 3, 2)));
    QVERIFY(!readDate(kDatePlaceholder));
    QVERIFY(!readDate(QStringLiteral("13/01/2026")));
    QCOMPARE(readTime(QStringLiteral("7:05:09")), std::optional<QTime>(QTime(7, 5, 9)));
    QVERIFY(!readTime(QStringLiteral("24:00:00")));
    QCOMPARE(readTime(kBlankTime), std::optional<QTime>(QTime(0, 0)));
    QCOMPARE(readNumber(QStringLiteral("10.5")), std::optional<double>(10.5));
    QVERIFY(!readNumber(QStringLiteral("ten")));
    QVERIFY(!readNumber(QStringLiteral("inf")));
    QCOMPARE(storeDate(QDate(2026, 3, 2)), QStringLiteral("2026-03-02"));
    QCOMPARE(storeDate(QDate(987, 12, 31)), QDate(987, 12, 31).toString(Qt::ISODate));
    QCOMPARE(storeTime(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
    QCOMPARE(storeTime(QTime(23, 59, 59, 999)), QStringLiteral("23:59:59"));
    QCOMPARE(showValue(QVariant()), QString());
    QCOMPARE(showValue(QDate(2026, 3, 2)), QStringLiteral("03/02/2026"));
}

void TestDatabase::serverLocations_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("read"); // as shown again, or the start of the refusal
    QTest::newRow("every part") << "postgresql://qorvil@db.example:5433/payroll"
                                << "postgresql://qorvil@db.example:5433/payroll";
    QTest::newRow("usual port, no user") << "postgres://db.example/payroll"
                                         << "postgresql://db.example:5432/payroll";
    QTest::newRow("password on the command line") << "postgresql://qorvil:secret@db.example/payroll"
                                                  << "A password is never given on the command line";
    QTest::newRow("no database") << "postgresql://qorvil@db.example:5432/"
                                 << "postgresql://qorvil@db.example:5432/ names no";
    QTest::newRow("options") << "postgresql://db.example/payroll?sslmode=disable"
                             << "postgresql://db.example/payroll?sslmode=disable has options";
}

// The location a program is given: its parts, and never a password.
void TestDatabase::serverLocations()
{
    QFETCH(QString, location);
    QFETCH(QString, read);
    QVERIFY(Postgres::isLocation(location));
    QString why;
    const std::optional<Postgres::Location> parts = Postgres::parseLocation(location, &why);
    QVERIFY2(parts ? Postgres::display(*parts) == read : why.startsWith(read),
             qPrintable(parts ? Postgres::display(*parts) : why));
    if (!parts) {
        QVERIFY(!Database::open(Database::Kind::Server, location, &why));
        QVERIFY2(why.startsWith(read), qPrintable(why));
    }
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
