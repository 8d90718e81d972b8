// The check of the working projects of a program directory: whether every
// derived value still agrees with what it is derived from, and every row names
// steps that exist. It reads the eight project tables once each and reports
// one line per fault, naming the project, the table and the row's keys:
//   - the actual quantity and amount of a minor-step resource row (`wpjt22`)
//     are the sums of the step's daily work records of that resource;
//   - a major-step resource row (`wpjt21`) holds the sums of its minor steps'
//     rows of the resource, plan and actual; a project row (`wpjt2`) those of
//     the major-step rows;
//   - the actual amount of a minor step is the sum of its records', of a major
//     step and of the project the sums one level down; the plan amount of a
//     minor step is the sum of its resource rows' plan amounts, and the same
//     one level up;
//   - each step has one row (no two rows of a project carry the same step
//     name), and no row of any table names a step or a project that is not there.
// Rows marked deleted are left out, as the program leaves them out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentavo::core {

struct ProjectFault {
  std::string pname;  // the project the fault belongs to
  std::string text;   // one line, naming the table and the row
};

// Reads the project tables of `programDir` read-only; a table that is missing
// or does not open throws store::Error as the open does.
std::vector<ProjectFault> checkProjects(const std::filesystem::path& programDir);

}  // namespace zentavo::core
