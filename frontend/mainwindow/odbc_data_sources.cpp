#include "frontend/mainwindow/odbc_data_sources.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace veltro {

std::vector<std::string> ListOdbcDataSources() {
    std::vector<std::string> names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    constexpr SQLSMALLINT kSize = 1024;
    // The call that ends the listing may still carry a name (a name cut short comes with
    // SQL_SUCCESS_WITH_INFO); the end of the list leaves the buffer blank.
    for (SQLRETURN rc = SQL_SUCCESS; rc == SQL_SUCCESS;) {
        std::array<SQLCHAR, kSize> name;
        std::array<SQLCHAR, kSize> description;
        name.fill(' ');
        description.fill(' ');
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        rc = SQLDataSources(env, SQL_FETCH_NEXT, name.data(), kSize, &nameLength, description.data(), kSize,
                            &descriptionLength);
        const auto* first = reinterpret_cast<const char*>(name.data());
        const size_t length = std::clamp<SQLSMALLINT>(nameLength, 0, kSize - 1);
        std::string text(first, strnlen(first, length));
        if (text.find_first_not_of(' ') != std::string::npos)
            names.push_back(std::move(text));
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

} // namespace veltro
