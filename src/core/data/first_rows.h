// The rows the data set-up writes into new tables: the ten customer groups, the
// seven first customer cards (a sample supplier "CA00001" and six cards of the
// user's own company), and the sample supplier's telephone, e-mail and web rows,
// in the language in force.
#pragma once

#include "store/dbf_table.h"

namespace zentavo::core {

void writeCustomerGroups(store::DbfTable& cscode4, bool english);
void writeFirstCustomers(store::DbfTable& customer, bool english);
void writeSupplierTelephones(store::DbfTable& cttel);
void writeSupplierMail(store::DbfTable& ctmail);
void writeSupplierWeb(store::DbfTable& ctweb);

}  // namespace zentavo::core
