/*
 * Turns the argument list into a CommandLine and supplies the help text. Parsing starts from the
 * defaults in the struct and walks the arguments once, setting switches directly and writing
 * valued options through a pointer to the matching field. The first bad argument ends the walk
 * with an error text; printing it and acting on the options are left to the caller.
 */
#include "CommandLine.h"

#include <string_view>

#include "Utf8Text.h"

namespace eleve {

namespace {

// The school code box takes at most this many characters.
constexpr std::size_t kSchoolCodeLength = 15;

}  // namespace

// A repeated option keeps its last value. --help does not end the walk, so an unknown argument
// after it still gives an error.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      line.help = true;
      continue;
    }
    if (argument == "--check") {
      line.check = true;
      continue;
    }
    if (argument == "--json") {
      line.json = true;
      continue;
    }
    if (argument == "--restore-previous") {
      line.restorePrevious = true;
      continue;
    }
    if (argument == "--version") {
      line.version = true;
      continue;
    }
    std::string* slot = nullptr;
    std::string_view name = argument;
    std::optional<std::string> value;
    // Splits at the first equals sign, so --target=a=b gives the value a=b. An empty text after
    // the sign still counts as a value.
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = std::string(argument.substr(equals + 1));
    }
    if (name == "--source") slot = &line.source;
    else if (name == "--target") slot = &line.target;
    else if (name == "--school-code") slot = &line.schoolCode;
    // --json=1 ends here too, because switches match only as whole arguments.
    if (slot == nullptr) {
      error = "خيار غير معروف: " + std::string(argument);
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        error = "الخيار " + std::string(name) + " يحتاج إلى قيمة";
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like: --source --check makes --check the path.
      // The increment keeps the loop from reading it again as an option.
      value = arguments[++i];
    }
    *slot = *value;
  }
  line.schoolCode = FirstCharacters(line.schoolCode, kSchoolCodeLength);
  return line;
}

// The defaults and the limit of 15 are typed out here, so a change to CommandLine or
// kSchoolCodeLength must be repeated in this text.
std::string UsageText() {
  return "الاستعمال: eleve-transfer-cli [--source PATH] [--target PATH] [--school-code CODE] [--check] [--json]\n"
         "       eleve-transfer-cli --restore-previous [--target PATH]\n"
         "ينقل تلاميذ المستوى من قاعدة بيانات التسيير التربوي إلى جدول التلاميذ ELEVE.DB\n"
         "لبرنامج تسيير التوجيه، كما يفعل زر البدء في النافذة.\n"
         "\n"
         "  --source PATH       مسار قاعدة البيانات المصدر (الافتراضي C:\\KORVAN3\\data.ib)\n"
         "  --target PATH       مسار جدول التلاميذ (الافتراضي C:\\BD_VUVO\\ELEVE.DB)\n"
         "  --school-code CODE  رمز المؤسسة، 15 حرفا على الأكثر (الافتراضي 00000)\n"
         "  --check             يقرأ المستوى كله ويعرض ما لن يُنقل كما ينبغي، دون أن يكتب شيئا\n"
         "  --json              يعرض التقرير بصيغة JSON على المخرج القياسي\n"
         "  --restore-previous  يُرجع الجدول الذي حفظه آخر نقل بجانب الجدول (ELEVE.eleve-transfer-previous.DB)\n"
         "                      ويحفظ الجدول الحالي مكانه، فإعادة الأمر تُرجع الجدول الحالي\n"
         "  --help              يعرض هذا النص\n"
         "  --version           يعرض رقم الإصدار\n"
         "\n"
         "اسم المستخدم من المتغير ISC_USER (الافتراضي SYSDBA) وكلمة المرور من ISC_PASSWORD.\n"
         "بعد النقل يُكتب على مخرج الأخطاء ملخص ما يحتاج إلى تصحيح، إن وُجد.\n"
         "رموز الخروج: 0 انتهت العملية، 1 خطأ أثناء النقل، 2 رسالة عند البدء،\n"
         "3 انتهى الفحص ووجد ما يحتاج إلى تصحيح، 64 استعمال خاطئ، 130 توقف بطلب من المستخدم.\n";
}

}  // namespace eleve
