/*
 * Converts a table in steps, each of which ends the run when it fails: describe the source, create
 * its duplicate, check DB2 schemas, copy the rows, then compare on request. The description filled
 * in by the creation step names the table for the later steps.
 */
#include "weblib/odbc/converttable.h"

#include <cstdio>
#include <iostream>

#include "weblib/odbc/comparetabledata.h"
#include "weblib/odbc/copytable.h"
#include "weblib/odbc/sqldirectory.h"
#include "weblib/odbc/tabledata.h"

void convertTable(const std::string& sourceDsn, const std::string& tableName,
                  const std::string& destinationDsn, bool charToVarchar, bool defaultKey,
                  bool validate, bool dropExisting, bool verbose) {
    if (verbose) std::printf("tablename=%s\n", tableName.c_str());
    TableData source;
    if (source.init(sourceDsn, tableName) != 0) {
        std::printf("Error Inittializing Input Table\n");
        return;
    }
    if (verbose) source.print();
    TableData destination;
    if (source.createDuplicate(destination, destinationDsn, charToVarchar, defaultKey, dropExisting,
                               verbose) != 0) {
        std::printf("Error Creating Duplicate Table Structure\n");
        return;
    }
    if (verbose) destination.print();
    // Comes after the creation, so a stop here leaves the new table in place.
    for (const TableData* side : {&source, &destination}) {
        if (TableData::IsDB2(side->DBMS) && side->Schema.empty()) {
            std::printf("convertTable: Error. DB2 Database (%s) must have schema name. \n",
                        side->Dsn.c_str());
            std::printf("\tAdd/Mod %s\n", SQLDirectory::instance().path().c_str());
            return;
        }
    }
    std::fflush(stdout);
    std::cout << "Duplicating " << source.DBMS << ":" << source.TableN << " and Copying to "
              << destination.DBMS << ":" << destination.TableN << " " << std::endl;
    // The false skips CopyTable's own comparison, which has no created description to use. Rows
    // refused or passed over still return 0, so validation also runs after an incomplete copy.
    if (CopyTable(sourceDsn, tableName, destinationDsn, destination.TableN, false, verbose) != 0) {
        return;
    }
    if (validate) {
        std::printf("Validating Table Duplication\n");
        // The blank filter equals the copy's default, so both cover the same source rows.
        compareTableData(sourceDsn, tableName, destinationDsn, destination.TableN, " ", verbose,
                         destination);
    }
}
