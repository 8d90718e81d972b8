// The document of the steps and resources editor: the rules of TemplateSteps
// as operations that return what they changed and tell every view. A cell
// handling of the editor's protocol (typed in a grid, or put in by a lookup
// pick) is followed by cellsHandled() once the grid has settled.
#pragma once

#include <string>

#include "core/forms/document.h"
#include "core/templates/template_steps.h"

namespace zentavo::core {

enum class StepsChange {
  Labels,     // the header, base process, unit and the selected steps' lines
  Majors,     // the major steps listed
  Minors,     // the minor steps of the selected major step
  Resources,  // the resources of the selected minor step
  Totals,     // the resource totals of the selected major step
};
using StepsChanges = Changes<StepsChange>;

inline constexpr StepsChanges kAllSteps{StepsChange::Labels, StepsChange::Majors, StepsChange::Minors,
                                        StepsChange::Resources, StepsChange::Totals};

class StepsDocument : public Document<StepsChange>, public PickTarget {
 public:
  StepsDocument(store::Workspace& ws, Session& session, Prompts prompts);

  TemplateSteps& steps() { return m_steps; }

  // Creation (the shared cursors) and showing (the repairs of an opening, the
  // first major step selected), which is also the showing again.
  void create() { m_steps.create(); }
  StepsChanges open();
  // The template window selected another template.
  StepsChanges follow(const std::string& caption);
  void close() { m_steps.close(); }

  // A grid's current row moved: what lies below it follows.
  StepsChanges selectMajor();
  StepsChanges selectMinor();

  StepsChanges addMajor(bool insert);
  StepsChanges addMinor(bool insert);
  StepsChanges deleteMajor();
  StepsChanges deleteMinor();
  StepsChanges addResource();
  StepsChanges deleteResource();
  StepsChanges setBaseProcess();
  // A bound box was written: the unit, a major step's date, a minor step's
  // date (which runs the span rule).
  StepsChanges unitWritten();
  StepsChanges majorDateWritten();
  StepsChanges minorDateWritten();

  // The protocol ran a cell's handling: any row may have changed.
  StepsChanges cellsHandled();

  // PickTarget: the editor's rows and protocol.
  EditProtocol& editProtocol() override { return m_steps.editProtocol(); }
  PickCell pickCell(std::string_view mode) override { return m_steps.pickCell(mode); }

 private:
  TemplateSteps m_steps;
};

}  // namespace zentavo::core
