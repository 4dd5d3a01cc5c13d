#include "app/paginajanela.h"

#include "app/form2.h"
#include "app/mdiform1.h"
#include "page/ui/frmpersonalizada.h"

#include <memory>

FrmPersonalizada *criaFrmPersonalizada(MDIForm1 &janela)
{
    return new FrmPersonalizada(janela.programa().leituraPagina());
}

void ligaEspera(MDIForm1 &janela)
{
    // One box at a time. A page closed while its reading waits comes back to close it all the same.
    auto caixa = std::make_shared<QPointer<Form2>>();
    auto fecha = [caixa] {
        if (*caixa)
            (*caixa)->close();
        *caixa = nullptr;
    };
    MDIForm1 *j = &janela;
    janela.programa().setEspera(
        [j, caixa, fecha](const QString &info) {
            fecha();
            *caixa = Form2::mostra(j, info, &j->sessao().link(), [j] { return j->terminalAberto(); });
        },
        fecha);
}
