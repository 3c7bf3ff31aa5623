#include "verbalith/tn/es/whitelist.hpp"

namespace verbalith::tn::es::whitelist {

const WhitelistTable& WHITELIST() {
    static const WhitelistTable table = {
        {"Dr.", "doctor"},
        {"Dr", "doctor"},
        {"Dra.", "doctora"},
        {"Dra", "doctora"},
        {"Sr.", "senor"},
        {"Sr", "senor"},
        {"Sra.", "senora"},
        {"Sra", "senora"},
        {"Srta.", "senorita"},
        {"Srta", "senorita"},
        {"Prof.", "profesor"},
        {"Prof", "profesor"},
        {"Profa.", "profesora"},
        {"Profa", "profesora"},
        {"Ud.", "usted"},
        {"Ud", "usted"},
        {"Uds.", "ustedes"},
        {"Uds", "ustedes"},
        {"etc.", "etcetera"},
        {"p.ej.", "por ejemplo"},
        {"Av.", "avenida"},
        {"Av", "avenida"},
        {"Col.", "colonia"},
        {"Col", "colonia"},
        {"Dept.", "departamento"},
        {"Dept", "departamento"},
        {"No.", "numero"},
        // No bare "No": it is the word "no" at the start of a sentence.
        {"Cia.", "compania"},
        {"Cia", "compania"},
        {"Ltda.", "limitada"},
        {"Ltda", "limitada"},
        {"S.A.", "sociedad anonima"},
        {"Gral.", "general"},
        {"Gral", "general"},
        {"Ing.", "ingeniero"},
        {"Ing", "ingeniero"},
        {"Lic.", "licenciado"},
        {"Lic", "licenciado"},
        {"Arq.", "arquitecto"},
        {"Arq", "arquitecto"},
        {"Blvd.", "bulevar"},
        {"Blvd", "bulevar"},
        // Written with their full stop only: without it some are words ("Sta", "art").
        {"Avda.", "avenida"},
        {"Dña.", "dona"},
        {"Dña", "dona"},
        {"Sto.", "santo"},
        {"Sta.", "santa"},
        {"Excmo.", "excelentisimo"},
        {"Excma.", "excelentisima"},
        {"Vd.", "usted"},
        {"Vds.", "ustedes"},
        {"Dpto.", "departamento"},
        {"a.C.", "antes de cristo"},
        {"a. C.", "antes de cristo"},
        {"d.C.", "despues de cristo"},
        {"d. C.", "despues de cristo"},
        {"EE.UU.", "estados unidos"},
        {"EE. UU.", "estados unidos"},
        {"pág.", "pagina"},
        {"págs.", "paginas"},
        {"núm.", "numero"},
        {"adj.", "adjetivo"},
        {"aprox.", "aproximadamente"},
        {"tel.", "telefono"},
        {"Tel.", "telefono"},
        {"izq.", "izquierda"},
        {"dcha.", "derecha"},
        {"vol.", "volumen"},
        {"cap.", "capitulo"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return lookup_trimmed(WHITELIST(), span);
}

}  // namespace verbalith::tn::es::whitelist
